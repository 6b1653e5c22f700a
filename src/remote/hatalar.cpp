/*
 * Maps an exception to the class name a plain error box shows before its text, by testing its
 * dynamic type, and joins that name with the UTF-8 text of what().
 */
#include "remote/hatalar.h"

#include "platform/datasnap/error.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/socket.h"

QString HataSinifi(const std::exception &e)
{
    // The tests run in this order, so an exception matching several types gets the first name;
    // anything unmatched falls to "Exception".
    if (dynamic_cast<const EJPEG *>(&e))
        return QStringLiteral("EJPEG");
    if (dynamic_cast<const net::NetError *>(&e))
        return QStringLiteral("EIdSocketError");
    if (dynamic_cast<const dsnap::RemoteError *>(&e) || dynamic_cast<const dsnap::ProtocolError *>(&e)
        || dynamic_cast<const EDBXError *>(&e))
        return QStringLiteral("TDBXError");
    if (dynamic_cast<const data::DataSetError *>(&e))
        return QStringLiteral("EDatabaseError");
    return QStringLiteral("Exception");
}

QString SinifliHataMetni(const std::exception &e)
{
    return HataSinifi(e) + QStringLiteral(": ") + QString::fromUtf8(e.what());
}

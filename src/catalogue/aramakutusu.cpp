/*
 * Keeps the search box in folded upper case. TurkceHarfleriKatla maps each listed Turkish letter
 * to a plain Latin letter, and the filter then upper-cases the result. Typed keys are rewritten in
 * eventFilter before the box sees them. Text that arrives without a key press is rewritten
 * afterwards through textEdited. Enter is taken by the filter and handed to the callback.
 */
#include "aramakutusu.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace katalog {

QString TurkceHarfleriKatla(const QString &text)
{
    static const std::pair<char16_t, char16_t> tablo[] = {
        {u'ğ', u'g'}, {u'ü', u'u'}, {u'ş', u's'}, {u'ö', u'o'}, {u'ç', u'c'}, {u'Ğ', u'G'},
        {u'Ü', u'U'}, {u'Ş', u'S'}, {u'İ', u'I'}, {u'Ö', u'O'}, {u'Ç', u'C'}, {u'ı', u'I'},
    };
    // Each character is checked against the table and replaced by the first match, so "şişe"
    // becomes "sise", and toUpper later makes it "SISE".
    QString out = text;
    for (QChar &c : out)
        for (const auto &[from, to] : tablo)
            if (c.unicode() == from) {
                c = QChar(to);
                break;
            }
    return out;
}

// The filter is a child of the box, so it is deleted together with the box.
TAramaKutusuFiltresi::TAramaKutusuFiltresi(QLineEdit *edit, std::function<void()> enter)
    : QObject(edit), m_edit(edit), m_enter(std::move(enter))
{
    edit->installEventFilter(this);
    // Pasted or dropped text, and what an input method commits, follow the rule of typed text.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString katli = TurkceHarfleriKatla(text).toUpper();
        // Text that is already folded and upper-cased is left alone, so the cursor is not reset
        // for nothing.
        if (katli == text)
            return;
        const int imlec = m_edit->cursorPosition();
        m_edit->setText(katli);
        // The cursor stays where it was, held within the length of the new text.
        m_edit->setCursorPosition(std::min(imlec, int(katli.size())));
    });
}

bool TAramaKutusuFiltresi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_enter)
            m_enter();
        // Enter is consumed even when no callback is set, so the box never gets it.
        return true;
    }
    const QString text = key->text();
    // Keys that carry no text, such as arrows and Delete, and any key in a read-only box take the
    // box's normal path.
    if (text.isEmpty() || m_edit->isReadOnly())
        return false;
    // Shortcuts (Ctrl+V, Ctrl+A ...) are the box's own.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    // Plain upper-casing: a typed i becomes I, as the folded letters do.
    const QString typed = TurkceHarfleriKatla(text).toUpper();
    if (typed == text)
        return false;
    // insert replaces any selection just as typing would; returning true drops the original key.
    m_edit->insert(typed);
    return true;
}

} // namespace katalog

#pragma once
// The cart grid's columns in their order: captions, visibility, weights, widths, column-menu
// flags and display kinds.

#include "platform/grid/column.h"

QList<grid::Column> SepetKolonlari();

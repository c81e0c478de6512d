/*
 * Sets the margin edit's decimals, range and percentage display format.
 */
#include "EditMargen.h"

#include "FormatSettings.h"

TEditMargen::TEditMargen(QWidget* parent)
    : TNumberEdit(parent)
{
    setDecimals(4);
    setRange(-99999.9999, 99999.9999);
    setDisplayFormat(PercentFormat());
}

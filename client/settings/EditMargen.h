#pragma once

#include "NumberEdit.h"

// The edit of a margin or discount percentage: the program's number field
// (TNumberEdit) with the four decimals and the range of a margin column
// (NUMERIC(9,4): -99.999,9999 to 99.999,9999), shown as "% 12,50".
class TEditMargen : public TNumberEdit {
    Q_OBJECT
public:
    explicit TEditMargen(QWidget* parent = nullptr);
};

#include "framework/controls/KepPropRow.h"

void CKepPropRow::Clear() {
    id = 0;
    type = 0;
    minimum = 0;
    maximum = 0;
    flags = 0;
    parameter = 0;
    name.clear();
    prefix.clear();
    suffix.clear();
    values = nullptr;
    texts = nullptr;
    enabled = true;
}

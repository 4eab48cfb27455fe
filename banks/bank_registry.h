#pragma once
// The bank modules compiled into this program, by module name.

#include "banks/bank_loader.h"

#include <span>

namespace tamsel::banks {

struct bank_module {
    QStringView module;
    step_result (*load_test_bank)();
    const bank_definition* definition;
};

std::span<const bank_module> compiled_banks();
const bank_module* find_bank(QStringView module);

}  // namespace tamsel::banks

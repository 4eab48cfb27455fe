#include "banks/bank_registry.h"

#include "HP_NNM_II_1.h"
#include "HP_NNM_I_1.h"
#include "HP_UX_1.h"
#include "hp0091.h"

#include <array>

namespace tamsel::banks {

namespace {
const std::array kModules{
    bank_module{u"HP_UX_1", &HP_UX_1::load_test_bank, &HP_UX_1::definition},
    bank_module{u"HP_NNM_I_1", &HP_NNM_I_1::load_test_bank, &HP_NNM_I_1::definition},
    bank_module{u"HP_NNM_II_1", &HP_NNM_II_1::load_test_bank, &HP_NNM_II_1::definition},
    bank_module{u"hp0091", &hp0091::load_test_bank, &hp0091::definition},
};
}  // namespace

std::span<const bank_module> compiled_banks()
{
    return kModules;
}

const bank_module* find_bank(QStringView module)
{
    for (const auto& m : kModules)
        if (m.module == module)
            return &m;
    return nullptr;
}

}  // namespace tamsel::banks

// Every compiled bank against the shape file kept beside its source.

#include "shape_checker.h"
#include "support/test_support.h"

#include <QFileInfo>

using namespace tamsel;

namespace {

class BankShape : public tamsel::testing::shared_state_test,
                  public ::testing::WithParamInterface<std::string> {};

TEST_P(BankShape, MatchesItsShapeFile)
{
    const QString module = QString::fromStdString(GetParam());
    const QString shape = QStringLiteral(TAMSEL_SOURCE_DIR "/banks/%1/shape.yaml").arg(module);
    if (!QFileInfo::exists(shape))
        GTEST_SKIP() << "no shape file for " << GetParam();
    const QStringList problems = tamsel::testing::check_bank_shape(shape);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Compiled, BankShape, ::testing::ValuesIn(tamsel::testing::compiled_bank_names()),
                         [](const auto& info) { return info.param; });

}  // namespace

// The practice-test program. Until the window layer is built in, it loads the
// test the command line names and reports it on the console.

#include "model/run_state.h"
#include "startup/edition.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace tamsel;
    settings.program_folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const auto result = aaa_kv::select_bank(arguments.join(QLatin1Char(' ')));
    QTextStream out(stdout);
    if (result.outcome != aaa_kv::selection::loaded) {
        out << QString::fromUtf16(aaa_kv::kUnknownTestMessage) << Qt::endl;
        return 1;
    }
    out << test_header.test_name << " (" << question_count << " questions)" << Qt::endl;
    return 0;
}

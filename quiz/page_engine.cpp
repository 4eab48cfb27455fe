#include "quiz/page_engine.h"

#include "quiz/browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>

QT_BEGIN_NAMESPACE
// Exported by Qt GUI for its own modules: the context every later OpenGL
// context shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tamsel::quiz_ui {

namespace {

const char* const kHelperName = "QtWebEngineProcess";

bool is_program(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

// The engine needs one OpenGL context that all later contexts share, and
// finds none when it is loaded after the application object was made: it
// would end the process at its first page. Linked into a program, the engine
// makes the context itself when the application object is made, and with it
// loads the OpenGL driver (with a software driver, its LLVM back end: some 50
// megabytes and half a second).
//
// The pages render without OpenGL (see pages_in_software): the context is
// then handed over without being created, as the engine gets it on a
// machine where OpenGL cannot start, and the window system's OpenGL
// integration is turned off for this process, so that the engine's own
// probing loads no driver either. When the user steers Qt Quick to OpenGL,
// the context is created the way the engine creates its own.
void make_shared_context(bool create)
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (!create && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        // The X11 platform chooses its OpenGL integration once, when first
        // asked; asked now, with the variable set for that moment only
        // (programs that the process starts later must not inherit it).
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (create)
        context->create();
    qt_gl_set_global_share_context(context);
    // Qt warns that this attribute belongs before the application object;
    // set before it, the attribute makes the context at once, which is what
    // is avoided here. The attribute still takes effect: silence the warning.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}

// Where the engine looks for its helper program, in its own order.
QString find_helper()
{
    const QString from_environment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!from_environment.isEmpty())
        return is_program(from_environment) ? from_environment : QString();
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                  QCoreApplication::applicationDirPath()}) {
        const QString candidate = folder + u'/' + QLatin1String(kHelperName);
        if (is_program(candidate))
            return candidate;
    }
    return {};
}

// True when the pages render without OpenGL (the user steers no Qt Quick
// back end).
bool pages_in_software()
{
    return qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}

}  // namespace

page_engine::page_engine(QStringList library_files, QString helper_file)
    : library_files_(std::move(library_files)), helper_file_(std::move(helper_file))
{
}


void page_engine::fail(const QString& why)
{
    state_ = status::failed;
    why_ = why;
}

browser_engine* page_engine::engine()
{
    if (state_ != status::not_loaded)
        return engine_;
    const QString helper = helper_file_.isEmpty() ? find_helper() : helper_file_;
    if (helper.isEmpty() || !is_program(helper)) {
        fail(QStringLiteral("the browser engine's helper program %1 was not found")
                 .arg(helper.isEmpty() ? QLatin1String(kHelperName) : helper));
        return nullptr;
    }
    QString library_file;
    for (const QString& candidate : library_files_) {
        if (QFileInfo(candidate).isFile()) {
            library_file = candidate;
            break;
        }
    }
    if (library_file.isEmpty()) {
        fail(QStringLiteral("the browser engine library was not found (%1)").arg(library_files_.join(u' ')));
        return nullptr;
    }
    const bool software = pages_in_software();
    make_shared_context(!software);
    if (!helper_file_.isEmpty())
        qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper_file_));
    QLibrary library(library_file);
    const auto entry = reinterpret_cast<tamsel_browser_engine_entry>(library.resolve(TAMSEL_BROWSER_ENGINE_ENTRY));
    if (!entry) {
        fail(QStringLiteral("the browser engine library %1 cannot be loaded: %2").arg(library_file, library.errorString()));
        return nullptr;
    }
    engine_ = entry(software);
    if (!engine_) {
        fail(QStringLiteral("the browser engine library %1 has no engine").arg(library_file));
        return nullptr;
    }
    state_ = status::ready;
    return engine_;
}

void page_engine::warm_up()
{
    if (warming_ || warmed_ || state_ == status::failed)
        return;
    warming_ = true;
    // Two steps, so that the events that came meanwhile (a click in the
    // chooser) run between them: the library first, then the processes.
    QPointer<page_engine> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        browser_engine* engine = self->engine();
        if (!engine) {
            self->warming_ = false;
            return;
        }
        QTimer::singleShot(0, self, [self, engine] {
            if (!self)
                return;
            engine->warm_up();
            self->warming_ = false;
            self->warmed_ = true;
        });
    });
}


page_engine& page_engine::program_engine()
{
    // The library sits in the program's folder. A test or benchmark built
    // elsewhere in the build tree finds it where it was built; a program
    // moved out of the build tree loads no library from there.
    static page_engine* engine = [] {
        const QString program_folder = QCoreApplication::applicationDirPath();
        QStringList files{program_folder + QStringLiteral("/" TAMSEL_BROWSER_LIBRARY_NAME)};
        const QString build_tree = QDir(QStringLiteral(TAMSEL_BUILD_TREE)).canonicalPath();
        const QString place = QDir(program_folder).canonicalPath();
        if (!build_tree.isEmpty() && (place == build_tree || place.startsWith(build_tree + u'/')))
            files << QStringLiteral(TAMSEL_BROWSER_LIBRARY_BUILT);
        return new page_engine(files);
    }();
    return *engine;
}

}  // namespace tamsel::quiz_ui

#pragma once
// The browser engine, loaded when a page first needs it.
//
// The engine (Qt WebEngine, Qt Quick and the OpenGL driver) costs about a
// hundred megabytes and a few hundred milliseconds; the windows before the
// quiz need none of it. It lives in a library of its own that is loaded here
// on first need: before that, the shared OpenGL context that the engine
// requires is made and handed to Qt (the engine makes it itself only when it
// is linked into the program). The pages are static forms: they render in
// software, without the OpenGL driver, unless the user steers Qt Quick
// (QT_QUICK_BACKEND or QSG_RHI_BACKEND set).
//
// What can go wrong, and what then happens (status failed, why() tells):
//   - the engine's helper program is missing: the engine would end the
//     process at its start, so it is not started at all;
//   - the engine library is missing or is not this program's;
//   - the engine library cannot be loaded (a library it needs is missing).
// A failed engine stays failed for the life of the process; nothing is
// retried.

#include <QObject>
#include <QString>
#include <QStringList>

namespace tamsel::quiz_ui {

class browser_engine;

class page_engine final : public QObject {
    Q_OBJECT
public:
    // library_files: where the engine library may be, the first that exists
    // is loaded. helper_file: the engine's helper program, when it is known
    // (empty: where the engine itself looks for it).
    explicit page_engine(QStringList library_files, QString helper_file = {});

    enum class status { not_loaded, ready, failed };
    status state() const { return state_; }
    // True once the warm-up has started the engine's processes.
    bool warmed_up() const { return warmed_; }

    // The engine, loaded when needed; nullptr when it cannot start.
    browser_engine* engine();
    // Why the engine cannot start (empty while it can).
    const QString& why() const { return why_; }
    // Loads the engine and starts its processes, in steps between which the
    // window events run. Nothing when done already or failed.
    void warm_up();

    // The engine of the program: the library in the program's folder (or in
    // the build folder, for the tests and benchmarks). The engine can start
    // once per process only, so there is one of these.
    static page_engine& program_engine();
private:
    void fail(const QString& why);

    QStringList library_files_;
    QString helper_file_;
    status state_ = status::not_loaded;
    bool warming_ = false;
    bool warmed_ = false;
    QString why_;
    browser_engine* engine_ = nullptr;
};

}  // namespace tamsel::quiz_ui

#pragma once
// The test chooser on the offscreen platform: the program's HP-UX bank
// (test 70123, 248 questions, 8 categories) as the welcome window leaves it,
// a settings store in INI files of the work folder (so that the exact stored
// texts are checked as the program keeps them), scripted prompts, and a
// stand-in question window that records each show_quest.

#include "chooser/pick_a_quiz.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace tamsel::testing {

class chooser_test : public ::testing::Test {
protected:
    chooser_test()
    {
        test_application();
        reset_shared_state();
        tamsel::pick_a_quiz::count_spinner_last_position = 0;
        context.command_line = QStringLiteral("70123");
        context.application_folder = program_path();
        settings.program_folder = program_path();
        quiz_run.questions_to_ask = 62;  // the welcome window's quarter of 248
        windows.set_end_handler([this] { ++end_calls; });
        windows.add(QStringLiteral("quest"), ui::placement::child,
                    [this] { return new ui::managed_window(windows); });
        services.random = [] { return 0.5; };
        services.show_quest = [this](ui::managed_window&) {
            ++show_quest_calls;
            asked.clear();
            for (int p = 1; p <= quiz_run.questions_to_ask; ++p)
                asked.push_back(tamsel::pick_a_quiz::entry_of_position(p));
            return true;
        };
    }

    ~chooser_test() override
    {
        windows.unload(QStringLiteral("pick_a_quiz"));
        process_events_for(5);
        reset_shared_state();
    }

    // Registers the chooser with the services as the test left them and
    // loads it (its Load runs); nullptr when it did not load.
    ui::pick_a_quiz* load()
    {
        ui::register_pick_a_quiz(context, services);
        return qobject_cast<ui::pick_a_quiz*>(windows.load(QStringLiteral("pick_a_quiz")));
    }
    // The edition's bank choice, standing in: the command line's test is
    // taken as known and its bank is what `load` loads.
    void select_bank_by(std::function<step_result()> load)
    {
        services.select_bank = [load = std::move(load)](const QString& command_line) {
            aaa_kv::selection_result result;
            result.test_id = command_line;
            result.outcome = aaa_kv::selection::loaded;
            result.bank_error = load();
            return result;
        };
    }
    ui::pick_a_quiz* chooser() const { return windows.find_as<ui::pick_a_quiz>(QStringLiteral("pick_a_quiz")); }
    // Unloads and loads the chooser again, as the next opening does.
    ui::pick_a_quiz* reload()
    {
        windows.unload(QStringLiteral("pick_a_quiz"));
        process_events_for(5);
        return load();
    }

    QString stored(const QString& key, const QString& application = QStringLiteral("vozerovude"),
                   const QString& section = QStringLiteral("stuff")) const
    {
        return store.get(application, section, key, QStringLiteral("<missing>"));
    }
    void put(const QString& key, const QString& value)
    {
        store.set(QStringLiteral("vozerovude"), QStringLiteral("stuff"), key, value);
    }

    QString program_path() const { return program_folder.path() + QLatin1Char('/'); }
    void write_file(const QString& path, const QByteArray& contents) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(contents);
    }

    static QStringList items(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
    QStringList prompt_texts() const
    {
        QStringList texts;
        for (const ui::recorded_prompt& p : prompts.prompts())
            texts << p.text;
        return texts;
    }

    work_folder work;
    QTemporaryDir program_folder;
    ui::window_registry windows;
    ui::scripted_prompter prompts{[](const QString& what) { ADD_FAILURE() << what.toStdString(); }};
    ui::recording_shell desktop;
    ui::recording_process_starter processes;
    ini_settings_store store{work.path() + QStringLiteral("/config")};
    error_log log{QStringLiteral("error.log")};
    ui::app_context context{windows, prompts, desktop, processes, store, log, QString(), QString(), 1};
    ui::chooser_services services;
    int end_calls = 0;
    int show_quest_calls = 0;
    std::vector<int> asked;
};

}  // namespace tamsel::testing

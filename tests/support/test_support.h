#pragma once
// Test helpers: a fresh shared state per test and a temporary work folder.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tamsel::testing {

// Resets every shared record before and after each test.
class shared_state_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A temporary folder that is also the current directory while it lives.
class work_folder {
public:
    work_folder();
    ~work_folder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& contents) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace tamsel::testing

// Lets GoogleTest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os);
QT_END_NAMESPACE

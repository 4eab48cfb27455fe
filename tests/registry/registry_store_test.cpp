#include "platform/settings_store.h"
#include "startup/registry_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace tamsel;

namespace {

constexpr auto kUser = registry_root::current_user;

class RegistryStore : public ::testing::Test {
protected:
    QString file() const { return dir_.filePath(QStringLiteral("keystore.json")); }
    void write_file(const QByteArray& bytes) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read_file(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_F(RegistryStore, DefaultFileSitsBesideTheSettings)
{
    EXPECT_EQ(registry_store::default_file(), ini_settings_store().folder() + QStringLiteral("/keystore.json"));
}

TEST_F(RegistryStore, KeysAndTypedValuesSurviveAReopen)
{
    {
        registry_store store(file());
        ASSERT_EQ(store.create_key(kUser, QStringLiteral("Software\\Tamsel\\Empty")), registry_status::success);
        ASSERT_EQ(store.set_value(kUser, QStringLiteral("Software\\Tamsel"), QStringLiteral("Count"),
                                  {registry_type::dword, QByteArray("\x07\x00\x00\x00", 4)}),
                  registry_status::success);
        ASSERT_EQ(store.set_value(kUser, QStringLiteral("Software\\Tamsel"), QString(),
                                  {registry_type::binary, QByteArray("\x00\xff\x00", 3)}),
                  registry_status::success);
        ASSERT_EQ(store.set_value(registry_root::classes_root, QString(), QStringLiteral("AtRoot"),
                                  {registry_type::multi_text, QByteArray("a\0b\0\0", 5)}),
                  registry_status::success);
    }
    registry_store again(file());
    EXPECT_TRUE(again.load_error().isEmpty());
    EXPECT_TRUE(again.key_exists(kUser, QStringLiteral("software\\TAMSEL\\empty")));
    registry_value v;
    ASSERT_EQ(again.query_value(kUser, QStringLiteral("Software\\Tamsel"), QStringLiteral("count"), v),
              registry_status::success);
    EXPECT_EQ(v.type, registry_type::dword);
    EXPECT_EQ(v.data, QByteArray("\x07\x00\x00\x00", 4));
    ASSERT_EQ(again.query_value(kUser, QStringLiteral("Software\\Tamsel"), QString(), v),
              registry_status::success);
    EXPECT_EQ(v.data, QByteArray("\x00\xff\x00", 3));
    ASSERT_EQ(again.query_value(registry_root::classes_root, QString(), QStringLiteral("AtRoot"), v),
              registry_status::success);
    EXPECT_EQ(v.data, QByteArray("a\0b\0\0", 5));
    // The same path under another root is another key.
    EXPECT_FALSE(again.key_exists(registry_root::local_machine, QStringLiteral("Software\\Tamsel")));
}

TEST_F(RegistryStore, NamesKeepTheirCaseAndListInOrder)
{
    registry_store store(file());
    for (const char* name : {"zeta", "Alpha", "beta"})
        store.create_key(kUser, QStringLiteral("K\\") + QString::fromUtf8(name));
    store.create_key(kUser, QStringLiteral("k\\ALPHA"));  // the same key
    QStringList names;
    ASSERT_EQ(store.subkey_names(kUser, QStringLiteral("K"), names), registry_status::success);
    EXPECT_EQ(names, (QStringList{"Alpha", "beta", "zeta"}));

    for (const char* name : {"second", "First", "third"})
        store.set_value(kUser, QStringLiteral("K"), QString::fromUtf8(name), {registry_type::text, "x"});
    store.set_value(kUser, QStringLiteral("K"), QStringLiteral("FIRST"), {registry_type::text, "y"});
    ASSERT_EQ(store.value_names(kUser, QStringLiteral("K"), names), registry_status::success);
    EXPECT_EQ(names, (QStringList{"second", "First", "third"}));
}

TEST_F(RegistryStore, OperationsReportWhatIsWrong)
{
    registry_store store(file());
    store.create_key(kUser, QStringLiteral("Parent\\Child"));
    registry_value v;
    struct row {
        const char* name;
        registry_status got;
        registry_status expected;
    };
    const QString too_long(registry_store::kMaxKeyName + 1, u'k');
    const row rows[] = {
        {"root not set", store.create_key(registry_root::none, QStringLiteral("A")), registry_status::invalid_handle},
        {"unknown root", store.create_key(0x12345, QStringLiteral("A")), registry_status::invalid_handle},
        {"leading separator", store.create_key(kUser, QStringLiteral("\\A")), registry_status::bad_path},
        {"doubled separator", store.create_key(kUser, QStringLiteral("A\\\\B")), registry_status::bad_path},
        {"name too long", store.create_key(kUser, too_long), registry_status::bad_path},
        {"delete a key with subkeys", store.delete_key(kUser, QStringLiteral("Parent")), registry_status::access_denied},
        {"delete the root", store.delete_key(kUser, QString()), registry_status::access_denied},
        {"delete a missing key", store.delete_key(kUser, QStringLiteral("Nope")), registry_status::not_found},
        {"value of a missing key", store.query_value(kUser, QStringLiteral("Nope"), QString(), v), registry_status::not_found},
        {"missing value", store.query_value(kUser, QStringLiteral("Parent"), QStringLiteral("x"), v), registry_status::not_found},
        {"set in a missing key", store.set_value(kUser, QStringLiteral("Nope"), QString(), {1, "a"}), registry_status::not_found},
        {"unknown type", store.set_value(kUser, QStringLiteral("Parent"), QString(), {12, "a"}), registry_status::invalid_data},
        {"delete a missing value", store.delete_value(kUser, QStringLiteral("Parent"), QStringLiteral("x")), registry_status::not_found},
        {"delete a key without subkeys", store.delete_key(kUser, QStringLiteral("Parent\\Child")), registry_status::success},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.expected);
    }
    EXPECT_FALSE(store.key_exists(kUser, QStringLiteral("Parent\\Child")));
    EXPECT_TRUE(store.key_exists(kUser, QStringLiteral("Parent")));
}

TEST_F(RegistryStore, AChangeThatCannotBeWrittenIsTakenBack)
{
    // The store's folder is a file: nothing can be written below it.
    const QString blocker = dir_.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    registry_store store(blocker + QStringLiteral("/keystore.json"));
    EXPECT_EQ(store.create_key(kUser, QStringLiteral("A")), registry_status::write_fault);
    EXPECT_FALSE(store.write_error().isEmpty());
    EXPECT_FALSE(store.key_exists(kUser, QStringLiteral("A")));
}

// A full disk: the change is taken back and the store file stays whole as
// it was (never an empty file in its place).
TEST_F(RegistryStore, AFullDiskLeavesTheStoreFileAsItWas)
{
    tamsel::testing::small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    const QString on_disk = disk.file(QStringLiteral("keystore.json"));
    registry_store store(on_disk);
    ASSERT_EQ(store.create_key(kUser, QStringLiteral("Software\\Tamsel")), registry_status::success);
    const QByteArray before = read_file(on_disk);
    ASSERT_FALSE(before.isEmpty());
    disk.fill();
    EXPECT_EQ(store.create_key(kUser, QStringLiteral("Software\\Other")), registry_status::write_fault);
    EXPECT_FALSE(store.write_error().isEmpty());
    EXPECT_FALSE(store.key_exists(kUser, QStringLiteral("Software\\Other")));
    EXPECT_EQ(read_file(on_disk), before);
}

// A link at the store's name is never written through: the linked file
// stays as it was, and the store writes a file of its own.
TEST_F(RegistryStore, ALinkAtTheStoresNameIsNotWrittenThrough)
{
    // The linked file is a sound store of another place: it is not damaged,
    // and a write through the link would replace it.
    tamsel::testing::temporary_folder outside;
    const QString theirs = outside.file(QStringLiteral("keystore.json"));
    ASSERT_EQ(registry_store(theirs).create_key(kUser, QStringLiteral("B")), registry_status::success);
    const QByteArray before = read_file(theirs);
    ASSERT_TRUE(QFile::link(theirs, file()));
    registry_store store(file());
    EXPECT_EQ(store.create_key(kUser, QStringLiteral("A")), registry_status::success);
    EXPECT_EQ(read_file(theirs), before);
    EXPECT_FALSE(QFileInfo(file()).isSymLink());
    EXPECT_TRUE(registry_store(file()).key_exists(kUser, QStringLiteral("A")));
    EXPECT_FALSE(registry_store(theirs).key_exists(kUser, QStringLiteral("A")));
}

// Nor is the store read through a link: the linked store's keys never
// reach this one, and the link is kept aside at the next write.
TEST_F(RegistryStore, ALinkAtTheStoresNameIsNotReadThrough)
{
    tamsel::testing::temporary_folder outside;
    const QString theirs = outside.file(QStringLiteral("keystore.json"));
    ASSERT_EQ(registry_store(theirs).create_key(kUser, QStringLiteral("Theirs")), registry_status::success);
    ASSERT_TRUE(QFile::link(theirs, file()));
    registry_store store(file());
    EXPECT_FALSE(store.key_exists(kUser, QStringLiteral("Theirs")));
    EXPECT_TRUE(store.load_error().contains(QDir::toNativeSeparators(file()))) << store.load_error().toStdString();
    EXPECT_EQ(store.create_key(kUser, QStringLiteral("A")), registry_status::success);
    EXPECT_FALSE(registry_store(file()).key_exists(kUser, QStringLiteral("Theirs")));
    EXPECT_TRUE(QFileInfo(file() + QStringLiteral(".damaged")).isSymLink());
}

struct damaged_case {
    const char* name;
    QByteArray contents;
};

class DamagedStoreFile : public RegistryStore, public ::testing::WithParamInterface<damaged_case> {};

TEST_P(DamagedStoreFile, ReadsAsEmptyAndKeepsTheFile)
{
    write_file(GetParam().contents);
    registry_store store(file());
    EXPECT_FALSE(store.load_error().isEmpty());
    QStringList names;
    store.subkey_names(kUser, QString(), names);
    EXPECT_TRUE(names.isEmpty());

    // The first change moves the damaged file aside instead of writing over it.
    ASSERT_EQ(store.create_key(kUser, QStringLiteral("Fresh")), registry_status::success);
    EXPECT_EQ(read_file(file() + QStringLiteral(".damaged")), GetParam().contents);
    registry_store again(file());
    EXPECT_TRUE(again.load_error().isEmpty());
    EXPECT_TRUE(again.key_exists(kUser, QStringLiteral("Fresh")));
}

QByteArray store_with(const char* key_json)
{
    return QByteArray(R"({"format": "tamsel key store", "version": 1, "keys": [)") + key_json + "]}";
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, DamagedStoreFile,
    ::testing::Values(
        damaged_case{"NotJson", "this is not a key store"},
        damaged_case{"Truncated", store_with(R"({"root": -2147483647, "path": "A", "values": [)")},
        damaged_case{"EmptyFile", QByteArray()},
        damaged_case{"OtherFormat", R"({"format": "something else", "version": 1, "keys": []})"},
        damaged_case{"NewerVersion", R"({"format": "tamsel key store", "version": 2, "keys": []})"},
        damaged_case{"UnknownRoot", store_with(R"({"root": 7, "path": "A", "values": []})")},
        damaged_case{"EmptyNameInPath", store_with(R"({"root": -2147483647, "path": "A\\\\B", "values": []})")},
        damaged_case{"BadBase64", store_with(R"({"root": -2147483647, "path": "A", "values": [{"name": "v", "type": 1, "data": "!!"}]})")},
        damaged_case{"TypeOutOfRange", store_with(R"({"root": -2147483647, "path": "A", "values": [{"name": "v", "type": 99, "data": ""}]})")},
        damaged_case{"ValueWithoutName", store_with(R"({"root": -2147483647, "path": "A", "values": [{"type": 1, "data": ""}]})")}),
    [](const ::testing::TestParamInfo<damaged_case>& info) { return std::string(info.param.name); });

// A store nested far deeper than any key store is (20,000 levels in 60 KB)
// is damaged, not read: reading, copying and saving it went one level of
// the stack per level of keys. A path past the depth limit is refused.
TEST_F(RegistryStore, ADeeplyNestedStoreIsDamagedAndDeepPathsAreRefused)
{
    QStringList deep(20000, QStringLiteral("a"));
    write_file(store_with(QStringLiteral(R"({"root": -2147483647, "path": "%1", "values": []})")
                              .arg(deep.join(QStringLiteral("\\\\")))
                              .toUtf8()));
    registry_store store(file());
    EXPECT_FALSE(store.load_error().isEmpty());
    EXPECT_FALSE(store.key_exists(kUser, QStringLiteral("a")));
    ASSERT_EQ(store.create_key(kUser, QStringLiteral("Fresh")), registry_status::success);
    EXPECT_TRUE(QFileInfo::exists(file() + QStringLiteral(".damaged")));

    const QString at_limit = QStringList(registry_store::kMaxDepth, QStringLiteral("k")).join(u'\\');
    EXPECT_EQ(store.create_key(kUser, at_limit), registry_status::success);
    EXPECT_EQ(store.create_key(kUser, at_limit + QStringLiteral("\\k")), registry_status::bad_path);
    EXPECT_EQ(store.create_key(kUser, deep.join(u'\\')), registry_status::bad_path);
    EXPECT_FALSE(store.key_exists(kUser, deep.join(u'\\')));
    registry_store again(file());
    EXPECT_TRUE(again.load_error().isEmpty()) << again.load_error().toStdString();
    EXPECT_TRUE(again.key_exists(kUser, at_limit));
}

// Each damaged store is kept under a name of its own: a second one never
// replaces the first kept copy.
TEST_F(RegistryStore, EveryDamagedCopyIsKeptUnderItsOwnName)
{
    for (const QByteArray& damaged : {QByteArray("first damaged store"), QByteArray("second damaged store")}) {
        write_file(damaged);
        registry_store store(file());
        ASSERT_EQ(store.create_key(kUser, QStringLiteral("Fresh")), registry_status::success);
    }
    EXPECT_EQ(read_file(file() + QStringLiteral(".damaged")), "first damaged store");
    EXPECT_EQ(read_file(file() + QStringLiteral(".damaged-2")), "second damaged store");
}

TEST_F(RegistryStore, ANamedPipeForStoreIsDamagedNotWaitedOn)
{
    const tamsel::testing::named_pipe pipe(file());
    registry_store store(file());
    EXPECT_FALSE(pipe.blocked_a_reader());
    EXPECT_FALSE(store.load_error().isEmpty());
    ASSERT_EQ(store.create_key(kUser, QStringLiteral("Fresh")), registry_status::success);
    EXPECT_TRUE(QFileInfo::exists(file() + QStringLiteral(".damaged")));
    EXPECT_TRUE(registry_store(file()).key_exists(kUser, QStringLiteral("Fresh")));
}

TEST_F(RegistryStore, ZeroLengthValueIsKept)
{
    write_file(store_with(R"({"root": -2147483647, "path": "A", "values": [{"name": "v", "type": 1, "data": ""}]})"));
    registry_store store(file());
    EXPECT_TRUE(store.load_error().isEmpty());
    registry_value v;
    ASSERT_EQ(store.query_value(kUser, QStringLiteral("A"), QStringLiteral("v"), v), registry_status::success);
    EXPECT_EQ(v.type, registry_type::text);
    EXPECT_TRUE(v.data.isEmpty());
}

}  // namespace

#include "startup/registry_store.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

const QString kFormat = QStringLiteral("tamsel key store");
constexpr int kVersion = 1;
// A store file beyond this size is not one of ours.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A JSON number that is a whole 32-bit value.
std::optional<std::int32_t> whole_int32(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < -2147483648.0 || number > 2147483647.0)
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

}  // namespace

registry_store::registry_store() : registry_store(default_file()) {}

registry_store::registry_store(QString file) : file_(std::move(file))
{
    load();
}

QString registry_store::default_file()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tamsel/keystore.json");
}

bool registry_store::is_known_root(std::int32_t root)
{
    return root == registry_root::classes_root || root == registry_root::current_user
           || root == registry_root::local_machine || root == registry_root::users
           || root == registry_root::performance_data || root == registry_root::current_config
           || root == registry_root::dyn_data;
}

std::optional<QStringList> registry_store::split_path(const QString& path)
{
    if (path.isEmpty())
        return QStringList{};
    const QStringList names = path.split(u'\\');
    if (names.size() > kMaxDepth)
        return std::nullopt;
    for (const QString& name : names) {
        if (name.isEmpty() || name.size() > kMaxKeyName)
            return std::nullopt;
    }
    return names;
}

registry_store::key_node* registry_store::find_in(key_node* start, const QStringList& names)
{
    key_node* node = start;
    for (const QString& name : names) {
        auto it = std::find_if(node->subkeys.begin(), node->subkeys.end(),
                               [&](const key_node& k) { return same_name(k.name, name); });
        if (it == node->subkeys.end())
            return nullptr;
        node = &*it;
    }
    return node;
}

registry_store::key_node* registry_store::find(std::int32_t root, const QString& path)
{
    const auto names = split_path(path);
    if (!names || !is_known_root(root))
        return nullptr;
    return find_in(&root_of(root).key, *names);
}

const registry_store::key_node* registry_store::find(std::int32_t root, const QString& path) const
{
    const auto names = split_path(path);
    if (!names || !is_known_root(root))
        return nullptr;
    static const key_node empty_root;
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const root_node& r) { return r.root == root; });
    if (it == roots_.end())
        return names->isEmpty() ? &empty_root : nullptr;
    return find_in(const_cast<key_node*>(&it->key), *names);
}

registry_store::root_node& registry_store::root_of(std::int32_t root)
{
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const root_node& r) { return r.root == root; });
    if (it != roots_.end())
        return *it;
    roots_.push_back(root_node{root, {}});
    return roots_.back();
}

registry_store::key_node& registry_store::child(key_node& parent, const QString& name)
{
    const QString key = folded(name);
    auto it = std::lower_bound(parent.subkeys.begin(), parent.subkeys.end(), key,
                               [](const key_node& k, const QString& n) { return folded(k.name) < n; });
    if (it != parent.subkeys.end() && folded(it->name) == key)
        return *it;
    key_node node;
    node.name = name;
    return *parent.subkeys.insert(it, std::move(node));
}

template <typename Change>
registry_status registry_store::change(Change&& apply)
{
    const std::vector<root_node> before = roots_;
    const registry_status status = apply();
    if (status != registry_status::success)
        return status;
    if (!save()) {
        roots_ = before;
        return registry_status::write_fault;
    }
    return registry_status::success;
}

bool registry_store::key_exists(std::int32_t root, const QString& path) const
{
    return find(root, path) != nullptr;
}

registry_status registry_store::create_key(std::int32_t root, const QString& path)
{
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const auto names = split_path(path);
    if (!names)
        return registry_status::bad_path;
    if (find(root, path))
        return registry_status::success;
    return change([&] {
        key_node* node = &root_of(root).key;
        for (const QString& name : *names)
            node = &child(*node, name);
        return registry_status::success;
    });
}

registry_status registry_store::delete_key(std::int32_t root, const QString& path)
{
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const auto names = split_path(path);
    if (!names)
        return registry_status::bad_path;
    if (names->isEmpty())
        return registry_status::access_denied;
    const key_node* target = find(root, path);
    if (!target)
        return registry_status::not_found;
    if (!target->subkeys.empty())
        return registry_status::access_denied;
    return change([&] {
        key_node* parent = find_in(&root_of(root).key, names->mid(0, names->size() - 1));
        const QString last = names->last();
        std::erase_if(parent->subkeys, [&](const key_node& k) { return same_name(k.name, last); });
        return registry_status::success;
    });
}

registry_status registry_store::query_value(std::int32_t root, const QString& path,
                                            const QString& name, registry_value& out) const
{
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const key_node* node = find(root, path);
    if (!node)
        return registry_status::not_found;
    for (const named_value& v : node->values) {
        if (same_name(v.name, name)) {
            out = v.value;
            return registry_status::success;
        }
    }
    return registry_status::not_found;
}

registry_status registry_store::set_value(std::int32_t root, const QString& path,
                                          const QString& name, const registry_value& value)
{
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    if (value.type < 0 || value.type > registry_type::highest)
        return registry_status::invalid_data;
    if (!find(root, path))
        return registry_status::not_found;
    return change([&] {
        key_node* node = find(root, path);
        for (named_value& v : node->values) {
            if (same_name(v.name, name)) {
                v.value = value;
                return registry_status::success;
            }
        }
        node->values.push_back(named_value{name, value});
        return registry_status::success;
    });
}

registry_status registry_store::delete_value(std::int32_t root, const QString& path,
                                             const QString& name)
{
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const key_node* node = find(root, path);
    if (!node)
        return registry_status::not_found;
    const bool present = std::any_of(node->values.begin(), node->values.end(),
                                     [&](const named_value& v) { return same_name(v.name, name); });
    if (!present)
        return registry_status::not_found;
    return change([&] {
        std::erase_if(find(root, path)->values,
                      [&](const named_value& v) { return same_name(v.name, name); });
        return registry_status::success;
    });
}

registry_status registry_store::value_names(std::int32_t root, const QString& path,
                                            QStringList& out) const
{
    out.clear();
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const key_node* node = find(root, path);
    if (!node)
        return registry_status::not_found;
    for (const named_value& v : node->values)
        out.append(v.name);
    return registry_status::success;
}

registry_status registry_store::subkey_names(std::int32_t root, const QString& path,
                                             QStringList& out) const
{
    out.clear();
    if (!is_known_root(root))
        return registry_status::invalid_handle;
    const key_node* node = find(root, path);
    if (!node)
        return registry_status::not_found;
    for (const key_node& k : node->subkeys)
        out.append(k.name);
    return registry_status::success;
}

// The file: {"format": "tamsel key store", "version": 1, "keys": [{"root":
// <handle>, "path": "A\\B", "values": [{"name", "type", "data": base64}]}]},
// every key listed once, parents before their subkeys.
void registry_store::load()
{
    roots_.clear();
    const text_files::read_result read = text_files::read_own_file(file_, kMaxFileSize);
    if (read.status == text_files::read_status::absent)
        return;
    auto damaged = [this](const QString& why) {
        roots_.clear();
        damaged_ = true;
        load_error_ = QStringLiteral("The key store %1 is damaged (%2); it was read as empty.")
                          .arg(QDir::toNativeSeparators(file_), why);
    };
    if (read.status == text_files::read_status::too_large) {
        damaged(QStringLiteral("it is too large"));
        return;
    }
    if (read.status == text_files::read_status::not_a_file) {
        damaged(QStringLiteral("it is not a regular file"));
        return;
    }
    if (!read.ok()) {
        damaged(QStringLiteral("it cannot be read"));
        // A folder at the name is never moved.
        damaged_ = read.status != text_files::read_status::folder;
        return;
    }
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        damaged(parse_error.errorString());
        return;
    }
    const QJsonObject top = doc.object();
    if (!doc.isObject() || top.value(u"format").toString() != kFormat
        || whole_int32(top.value(u"version")) != kVersion || !top.value(u"keys").isArray()) {
        damaged(QStringLiteral("not a key store file"));
        return;
    }
    const QJsonArray keys = top.value(u"keys").toArray();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString where = QStringLiteral("key %1").arg(i + 1);
        const QJsonObject entry = keys.at(i).toObject();
        const auto root = whole_int32(entry.value(u"root"));
        const auto names = split_path(entry.value(u"path").toString());
        if (!keys.at(i).isObject() || !root || !is_known_root(*root)
            || !entry.value(u"path").isString() || !names || !entry.value(u"values").isArray()) {
            damaged(where + QStringLiteral(" is not valid"));
            return;
        }
        key_node* node = &root_of(*root).key;
        for (const QString& name : *names)
            node = &child(*node, name);
        const QJsonArray values = entry.value(u"values").toArray();
        for (const QJsonValue& item : values) {
            const QJsonObject v = item.toObject();
            const auto type = whole_int32(v.value(u"type"));
            const auto data = QByteArray::fromBase64Encoding(
                v.value(u"data").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!item.isObject() || !v.value(u"name").isString() || !type || *type < 0
                || *type > registry_type::highest || !v.value(u"data").isString() || !data) {
                damaged(where + QStringLiteral(" holds a value that is not valid"));
                return;
            }
            const QString name = v.value(u"name").toString();
            std::erase_if(node->values, [&](const named_value& old) { return same_name(old.name, name); });
            node->values.push_back(named_value{name, registry_value{*type, *data}});
        }
    }
}

bool registry_store::save()
{
    QJsonArray keys;
    std::vector<root_node> sorted = roots_;
    std::sort(sorted.begin(), sorted.end(),
              [](const root_node& a, const root_node& b) {
                  return static_cast<std::uint32_t>(a.root) < static_cast<std::uint32_t>(b.root);
              });
    for (const root_node& r : sorted) {
        auto add = [&](auto&& self, const key_node& node, const QString& path) -> void {
            QJsonArray values;
            for (const named_value& v : node.values) {
                values.append(QJsonObject{
                    {QStringLiteral("name"), v.name},
                    {QStringLiteral("type"), v.value.type},
                    {QStringLiteral("data"), QString::fromLatin1(v.value.data.toBase64())},
                });
            }
            keys.append(QJsonObject{
                {QStringLiteral("root"), static_cast<qint64>(r.root)},
                {QStringLiteral("path"), path},
                {QStringLiteral("values"), values},
            });
            for (const key_node& sub : node.subkeys)
                self(self, sub, path.isEmpty() ? sub.name : path + u'\\' + sub.name);
        };
        add(add, r.key, QString());
    }
    const QJsonObject top{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("keys"), keys},
    };

    write_error_.clear();
    const QFileInfo info(file_);
    if (!QDir().mkpath(info.absolutePath())) {
        write_error_ = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    if (damaged_) {
        // Keep the damaged file for the user, under a name no earlier
        // damaged copy has; only then write over its name.
        if (QFileInfo(file_).exists() || QFileInfo(file_).isSymLink()) {
            if (!text_files::keep_aside(file_)) {
                write_error_ = QStringLiteral("cannot move the damaged store %1 aside").arg(file_);
                return false;
            }
        }
        damaged_ = false;
    }
    // A link at the name is kept aside as well: the store is never written
    // through one.
    const file_writes::outcome written =
        file_writes::write_whole(file_, QJsonDocument(top).toJson(QJsonDocument::Indented));
    if (written.error) {
        write_error_ = written.error->description;
        return false;
    }
    return true;
}

}  // namespace tamsel

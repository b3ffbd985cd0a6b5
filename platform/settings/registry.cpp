/*
 * Stores a tree of keys and typed values as one text file per hive and serves it through the
 * Registry methods. A read resolves its path against the open key, has Private::root() fetch the
 * file and searches the parsed tree, which is reused while the file's bytes stay the same. A write
 * goes through Private::modify(), which parses the file afresh under the SettingsFile lock,
 * applies a change function and serialises the whole tree back if that function reports a change.
 * parseHive() must accept whatever serialise() produces, since each write starts from the result
 * of earlier ones.
 */
#include "platform/settings/registry.h"

#include "platform/settings/paths.h"
#include "platform/settings/settingsfile.h"

#include <QStringDecoder>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Lookup, replacement and deletion all match names through this function, so "Width" and "width"
// cannot become two entries of one key.
bool sameKeyName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only the field that belongs to type is filled (text, integer or bytes); the others keep their
// defaults, so operator== can compare all of them. An empty name is the key's default value.
struct RegValue
{
    QString name;
    RegDataType type = rdUnknown;
    QString text;
    qint32 integer = 0;
    QByteArray bytes;

    // Compares the name with its case, unlike the lookups; RegKey::setValue() copies the stored
    // spelling over first, so case alone never counts as a change there.
    bool operator==(const RegValue &other) const
    {
        return name == other.name && type == other.type && text == other.text && integer == other.integer
            && bytes == other.bytes;
    }
};

// Children and values are held by value in vectors, so a pointer to one is good only until its
// vector grows or loses an element. The vector order is also the order in the file.
struct RegKey
{
    QString name;
    std::vector<RegValue> values;
    std::vector<RegKey> children;

    const RegKey *child(const QString &childName) const
    {
        for (const RegKey &c : children) {
            if (sameKeyName(c.name, childName))
                return &c;
        }
        return nullptr;
    }
    RegKey *child(const QString &childName)
    {
        return const_cast<RegKey *>(std::as_const(*this).child(childName));
    }

    const RegValue *value(const QString &valueName) const
    {
        for (const RegValue &v : values) {
            if (sameKeyName(v.name, valueName))
                return &v;
        }
        return nullptr;
    }

    // An empty path gives this key itself, which is how the hive's root is addressed; the first
    // missing part gives null.
    const RegKey *find(const QStringList &path) const
    {
        const RegKey *key = this;
        for (const QString &part : path) {
            key = key->child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }
    RegKey *find(const QStringList &path) { return const_cast<RegKey *>(std::as_const(*this).find(path)); }

    // Creates what is missing; true when anything was created.
    bool ensure(const QStringList &path)
    {
        bool created = false;
        RegKey *key = this;
        for (const QString &part : path) {
            RegKey *next = key->child(part);
            if (!next) {
                // Growing this vector moves only the siblings at this level. The key being walked
                // lies in its parent's vector, so it stays valid for the next step.
                key->children.push_back(RegKey { part, {}, {} });
                next = &key->children.back();
                created = true;
            }
            key = next;
        }
        return created;
    }

    // True when the stored value changed.
    bool setValue(RegValue value)
    {
        for (RegValue &v : values) {
            if (sameKeyName(v.name, value.name)) {
                value.name = v.name; // keep the case first written
                // Equal data returns false, and modify() then leaves the file unwritten. The type
                // counts too: the same text stored as rdExpandString instead of rdString is a
                // change.
                if (v == value)
                    return false;
                v = std::move(value);
                return true;
            }
        }
        values.push_back(std::move(value));
        return true;
    }
};

// Empty parts are dropped, so a leading, doubled or trailing separator adds no nameless key, and a
// lone '\' gives the empty path, the root.
QStringList splitPath(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// --- The hive file: "[Key\Path]" lines followed by "name=type:data" lines. -----------------

enum class RegField { KeyPart, ValueName, Data };

// Works on the UTF-8 bytes and leaves those from 0x80 up as they are, so non-ASCII text stays
// readable. A line break becomes %0A and '%' itself %25, which keeps an entry on one line and lets
// unescape() undo it.
QByteArray escape(const QString &text, RegField field)
{
    const QByteArray bytes = text.toUtf8();
    if (field == RegField::ValueName && bytes.isEmpty())
        return QByteArrayLiteral("@"); // the key's default value
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where plain char is signed, bytes from 0x80 up would be negative, pass the test against
        // 0x20 and be escaped.
        const uchar b = uchar(bytes[i]);
        const bool atEnd = i == 0 || i == bytes.size() - 1;
        bool special = b < 0x20 || b == 0x7f || b == '%';
        if (field == RegField::KeyPart)
            special = special || b == '[' || b == ']' || (atEnd && b == ' ');
        // A '=' would end the name too early, and a leading '[' or ';' would turn the line into a
        // header or a comment. A value really named "@" is written as %40, apart from the bare @
        // of the default value.
        if (field == RegField::ValueName)
            special = special || b == '=' || (atEnd && b == ' ')
                || (i == 0 && (b == '[' || b == ';' || b == '@'));
        if (special) {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += char(b);
        }
    }
    return out;
}

// Takes both cases, because escape() writes upper-case digits and toHex() lower-case ones; -1
// marks anything else.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Gives nothing for a broken escape or for bytes that are not valid UTF-8; parseHive() then treats
// the file as damaged rather than keeping an altered text.
std::optional<QString> unescape(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            bytes += field[i];
            continue;
        }
        // A digit beyond the end counts as invalid, so a trailing "%4" is refused, while "%41"
        // gives 4 * 16 + 1 = 65, the letter A.
        const int hi = i + 1 < field.size() ? hexDigit(field[i + 1]) : -1;
        const int lo = i + 2 < field.size() ? hexDigit(field[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes += char(hi * 16 + lo);
        i += 2;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() returns a lazy result; the conversion to QString does the work, so hasError() tells
    // something only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Stricter than QByteArray::fromHex(), which skips characters that are not hex digits: here an odd
// length or a bad digit gives nothing. "0aff" becomes the bytes 10 and 255.
std::optional<QByteArray> fromHex(const QByteArray &hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
    }
    return out;
}

// rdUnknown shares the tag of rdBinary, so a value of that type would be read back as rdBinary.
const char *typeTag(RegDataType type)
{
    switch (type) {
    case rdString:
        return "sz";
    case rdExpandString:
        return "expand_sz";
    case rdInteger:
        return "dword";
    case rdBinary:
    case rdUnknown:
        break;
    }
    return "binary";
}

// Writes the key and then its children, depth first. The path is passed down already escaped, so
// each part is escaped once and the '\' between parts stays a separator.
void writeKey(const RegKey &key, const QByteArray &path, QByteArray *out)
{
    // A key without values still gets its header line, or it would vanish at the next write. The
    // root gets "[]" only when it has values of its own.
    if (!path.isEmpty() || !key.values.empty())
        *out += '[' + path + "]\n";
    for (const RegValue &v : key.values) {
        *out += escape(v.name, RegField::ValueName) + '=' + typeTag(v.type) + ':';
        switch (v.type) {
        case rdString:
        case rdExpandString:
            *out += escape(v.text, RegField::Data);
            break;
        case rdInteger:
            *out += QByteArray::number(v.integer);
            break;
        default:
            *out += v.bytes.toHex();
            break;
        }
        *out += '\n';
    }
    for (const RegKey &child : key.children) {
        const QByteArray part = escape(child.name, RegField::KeyPart);
        writeKey(child, path.isEmpty() ? part : path + '\\' + part, out);
    }
}

// The heading lines start with ';', so parseHive() skips them and they are made anew at each
// write. Other comment lines in the file are not held in the tree and do not survive a write.
QByteArray serialise(const RegKey &root, Hive hive)
{
    QByteArray out = hive == Hive::LocalMachine ? QByteArrayLiteral("; settings hive HKEY_LOCAL_MACHINE\n")
                                                : QByteArrayLiteral("; settings hive HKEY_CURRENT_USER\n");
    out += "; UTF-8; names match without regard to case; %XX is the byte XX\n";
    writeKey(root, QByteArray(), &out);
    return out;
}

// Reads a hive file; a line it cannot account for makes the whole file damaged, so that
// nothing is ever written back from half of it.
void parseHive(const SettingsFile::Content &content, const QString &fileName, RegKey *root)
{
    *root = RegKey();
    // A missing file is an empty hive, not an error; the first write creates it.
    if (!content.exists)
        return;
    const QList<QByteArray> lines = content.bytes.split('\n');
    RegKey *key = nullptr;
    int number = 0;
    for (QByteArray line : lines) {
        ++number;
        const auto damaged = [&]() {
            return ERegistryException(
                QStringLiteral("The settings file '%1' is damaged at line %2; it is left as it is")
                    .arg(fileName)
                    .arg(number));
        };
        // Accepts lines ended by CR LF. A carriage return that belongs to a text is written as
        // %0D, so this cannot cut data.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                throw damaged();
            QStringList path; // "[]" stays empty: the root's own values
            if (line.size() > 2) {
                for (const QByteArray &part : line.mid(1, line.size() - 2).split('\\')) {
                    const std::optional<QString> name = unescape(part);
                    if (!name || name->isEmpty())
                        throw damaged();
                    path.append(*name);
                }
            }
            // A header that appears twice continues the same key. The pointer is looked up anew
            // for each header, because adding keys can move the earlier ones in memory.
            root->ensure(path);
            key = root->find(path);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // The search starts after the '=', so a name may contain ':'. The first colon ends the
        // tag, and later ones belong to the data: "a:b=sz:c:d" is the name "a:b" with the text
        // "c:d".
        const qsizetype colon = line.indexOf(':', eq + 1);
        // Refuses a value line before any header, and one with nothing before the '=', since the
        // default value is spelled "@".
        if (!key || eq <= 0 || colon < 0)
            throw damaged();
        RegValue value;
        const QByteArray rawName = line.left(eq);
        if (rawName != "@") {
            const std::optional<QString> name = unescape(rawName);
            if (!name)
                throw damaged();
            value.name = *name;
        }
        const QByteArray tag = line.mid(eq + 1, colon - eq - 1);
        const QByteArray data = line.mid(colon + 1);
        if (tag == "sz" || tag == "expand_sz") {
            const std::optional<QString> text = unescape(data);
            if (!text)
                throw damaged();
            value.type = tag == "sz" ? rdString : rdExpandString;
            value.text = *text;
        } else if (tag == "dword") {
            bool ok = false;
            // Decimal and signed, as writeKey() puts it out: -1 is "dword:-1", and 2147483648 does
            // not fit and counts as damage.
            value.integer = data.toInt(&ok);
            if (!ok)
                throw damaged();
            value.type = rdInteger;
        } else if (tag == "binary") {
            const std::optional<QByteArray> bytes = fromHex(data);
            if (!bytes)
                throw damaged();
            value.type = rdBinary;
            value.bytes = *bytes;
        } else {
            throw damaged();
        }
        // When a name occurs twice in one key, the later line wins and the first spelling stays.
        key->setValue(std::move(value));
    }
}

QString failedToSet(const QString &name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

QString invalidType(const QString &name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

} // namespace

QString hiveFileName(Hive hive)
{
    return settingsRoot()
        + (hive == Hive::LocalMachine ? QStringLiteral("/machine.reg") : QStringLiteral("/user.reg"));
}

// The state behind one Registry: which hive, which key is open, and the last parsed tree.
struct Registry::Private
{
    // The file name is worked out once, here; a later setSettingsRoot() does not move a Registry
    // that already exists.
    explicit Private(Hive root)
        : hive(root)
        , file(hiveFileName(root), true)
    {
    }

    Hive hive;
    SettingsFile file;
    bool keyOpen = false;
    bool readOnly = false;
    // Kept as a path, not a pointer, and looked up again in each call, because the tree may be
    // rebuilt or the key deleted by another program in between.
    QStringList currentKey;

    bool cacheValid = false;
    SettingsFile::Content cachedContent;
    RegKey cached;

    // Reads the file on every call, so changes by other programs are seen, but parses it only when
    // its contents differ. The reference, and pointers into it, hold until a later call parses
    // again.
    const RegKey &root()
    {
        SettingsFile::Content content;
        QString error;
        if (!file.read(&content, &error))
            throw ERegistryException(error);
        if (cacheValid && content.exists == cachedContent.exists && content.bytes == cachedContent.bytes)
            return cached;
        // Cleared before parsing, because parseHive() overwrites the tree and may throw half-way;
        // a partly filled tree must not pass for a good one.
        cacheValid = false;
        parseHive(content, file.path(), &cached);
        cachedContent = content;
        cacheValid = true;
        return cached;
    }

    // With "A" open, "B\C" gives A, B, C and "\B" gives just B. An empty key gives the open key
    // itself.
    QStringList resolve(const QString &key) const
    {
        const QStringList parts = splitPath(key);
        if (key.startsWith(QLatin1Char('\\')) || !keyOpen)
            return parts;
        return currentKey + parts;
    }

    // Null when either the open key or the value is missing. The pointer leads into the cached
    // tree, so use it before the next call that reads the hive.
    const RegValue *value(const QString &name)
    {
        const RegKey *key = root().find(currentKey);
        return key ? key->value(name) : nullptr;
    }

    // Runs change on the hive as it is on disk now, under the lock; writes when it says so.
    template<typename Change> void modify(const QString &failure, Change change)
    {
        // Parses the content handed over under the lock, not the cache, so values written by
        // others since the last read are kept. An exception from parsing or from change leaves
        // before anything is written.
        const auto edit = [&](const SettingsFile::Content &content) -> std::optional<QByteArray> {
            RegKey hiveRoot;
            parseHive(content, file.path(), &hiveRoot);
            if (!change(hiveRoot))
                return std::nullopt;
            return serialise(hiveRoot, hive);
        };
        QString error;
        // Makes the next read parse the file again, however the update ends.
        cacheValid = false;
        if (!file.update(edit, &error))
            throw ERegistryException(failure + QStringLiteral(": ") + error);
    }

    // Shared by the Write methods: refuses under a read-only key, then stores the value in the
    // open key.
    void setValue(RegValue value)
    {
        const QString name = value.name;
        if (readOnly)
            throw ERegistryException(
                failedToSet(name) + QStringLiteral(": the key is open for reading only"));
        modify(failedToSet(name), [&](RegKey &hiveRoot) {
            // Looked up again inside the lock: another program may have deleted the key since it
            // was opened, and a value write does not bring it back.
            RegKey *key = hiveRoot.find(currentKey);
            if (!key)
                throw ERegistryException(failedToSet(name)
                    + QStringLiteral(": the key '%1' no longer exists")
                          .arg(currentKey.join(QLatin1Char('\\'))));
            return key->setValue(value);
        });
    }
};

Registry::Registry(Hive root)
    : d(std::make_unique<Private>(root))
{
}

Registry::~Registry() = default;

Hive Registry::RootKey() const
{
    return d->hive;
}

void Registry::setRootKey(Hive root)
{
    // A new Private drops the open key, the read-only flag and the cached tree together, and works
    // out the file name for the new hive.
    d = std::make_unique<Private>(root);
}

QString Registry::CurrentPath() const
{
    return d->currentKey.join(QLatin1Char('\\'));
}

bool Registry::OpenKey(const QString &key, bool canCreate)
{
    const QStringList path = d->resolve(key);
    // Checking first means that opening an existing key takes no lock and writes nothing.
    if (!d->root().find(path)) {
        if (!canCreate)
            return false;
        d->modify(QStringLiteral("Failed to create key %1").arg(key),
            [&](RegKey &root) { return root.ensure(path); });
    }
    // Reached only on success, so a missing key or a failed creation leaves the previously open
    // key in place.
    d->currentKey = path;
    d->keyOpen = true;
    d->readOnly = false;
    return true;
}

bool Registry::OpenKeyReadOnly(const QString &key)
{
    const QStringList path = d->resolve(key);
    if (!d->root().find(path))
        return false;
    d->currentKey = path;
    d->keyOpen = true;
    d->readOnly = true;
    return true;
}

void Registry::CloseKey()
{
    d->currentKey.clear();
    d->keyOpen = false;
    d->readOnly = false;
}

bool Registry::KeyExists(const QString &key) const
{
    return d->root().find(d->resolve(key)) != nullptr;
}

bool Registry::CreateKey(const QString &key)
{
    // An existing key counts as success, and the open key does not change.
    const QStringList path = d->resolve(key);
    if (!d->root().find(path))
        d->modify(QStringLiteral("Failed to create key %1").arg(key),
            [&](RegKey &root) { return root.ensure(path); });
    return true;
}

bool Registry::DeleteKey(const QString &key)
{
    const QStringList path = d->resolve(key);
    // The empty path is refused, so the hive's root cannot be deleted.
    if (path.isEmpty() || !d->root().find(path))
        return false;
    bool removed = false;
    d->modify(QStringLiteral("Failed to delete key %1").arg(key), [&](RegKey &root) {
        // Deletion works from the parent: for "A\B" it finds A and erases B from its children; for
        // "A" the shortened path is empty and the parent is the root. The key is searched again
        // here because another program may have removed it before the lock was taken.
        RegKey *parent = root.find(path.mid(0, path.size() - 1));
        if (!parent)
            return false;
        auto &children = parent->children;
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (sameKeyName(it->name, path.back())) {
                children.erase(it);
                removed = true;
                return true;
            }
        }
        return false;
    });
    // False when another program was quicker. If the open key itself was deleted, its path stays
    // set: reads then find nothing and writes raise.
    return removed;
}

bool Registry::HasSubKeys() const
{
    const RegKey *key = d->root().find(d->currentKey);
    return key && !key->children.empty();
}

// Names come in file order and stored spelling; a key that no longer exists gives an empty list,
// like one without children.
QStringList Registry::GetKeyNames() const
{
    QStringList names;
    if (const RegKey *key = d->root().find(d->currentKey)) {
        for (const RegKey &child : key->children)
            names.append(child.name);
    }
    return names;
}

QStringList Registry::GetValueNames() const
{
    QStringList names;
    if (const RegKey *key = d->root().find(d->currentKey)) {
        for (const RegValue &value : key->values)
            names.append(value.name);
    }
    return names;
}

bool Registry::ValueExists(const QString &name) const
{
    return d->value(name) != nullptr;
}

bool Registry::DeleteValue(const QString &name)
{
    // Under a read-only key this returns false, where the Write methods raise.
    if (d->readOnly || !d->value(name))
        return false;
    bool removed = false;
    d->modify(QStringLiteral("Failed to delete value '%1'").arg(name), [&](RegKey &root) {
        RegKey *key = root.find(d->currentKey);
        if (!key)
            return false;
        // Returning right after erase() matters, because the iterator is no longer valid then.
        for (auto it = key->values.begin(); it != key->values.end(); ++it) {
            if (sameKeyName(it->name, name)) {
                key->values.erase(it);
                removed = true;
                return true;
            }
        }
        return false;
    });
    return removed;
}

RegDataType Registry::GetDataType(const QString &name) const
{
    const RegValue *value = d->value(name);
    return value ? value->type : rdUnknown;
}

int Registry::GetDataSize(const QString &name) const
{
    const RegValue *value = d->value(name);
    if (!value)
        return -1;
    switch (value->type) {
    case rdString:
    case rdExpandString:
        // Counts UTF-16 units plus one for a terminator, so "abc" gives 4; it is not the size in
        // the file.
        return int(value->text.size()) + 1;
    case rdInteger:
        return 4;
    default:
        return int(value->bytes.size());
    }
}

QString Registry::ReadString(const QString &name) const
{
    const RegValue *value = d->value(name);
    if (!value)
        return QString();
    // Expandable text is returned as stored; nothing is expanded here.
    if (value->type != rdString && value->type != rdExpandString)
        throw ERegistryException(invalidType(name));
    return value->text;
}

void Registry::WriteString(const QString &name, const QString &value)
{
    d->setValue(RegValue { name, rdString, value, 0, {} });
}

void Registry::WriteExpandString(const QString &name, const QString &value)
{
    d->setValue(RegValue { name, rdExpandString, value, 0, {} });
}

int Registry::ReadInteger(const QString &name) const
{
    const RegValue *value = d->value(name);
    if (!value)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    // No conversion is tried: a text "5" raises just as binary data does.
    if (value->type != rdInteger)
        throw ERegistryException(invalidType(name));
    return value->integer;
}

void Registry::WriteInteger(const QString &name, int value)
{
    d->setValue(RegValue { name, rdInteger, {}, value, {} });
}

bool Registry::ReadBool(const QString &name) const
{
    // Any integer other than 0 is true; a missing value or another type raises in ReadInteger().
    return ReadInteger(name) != 0;
}

void Registry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

double Registry::ReadFloat(const QString &name) const
{
    const RegValue *value = d->value(name);
    if (!value)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    double result = 0;
    // The size must match exactly, since the copy below always takes 8 bytes; binary data of
    // another length raises.
    if (value->type != rdBinary || value->bytes.size() != qsizetype(sizeof result))
        throw ERegistryException(invalidType(name));
    std::memcpy(&result, value->bytes.constData(), sizeof result);
    return result;
}

void Registry::WriteFloat(const QString &name, double value)
{
    // Stores the bytes in the machine's own order: on a little-endian machine 1.0 is written as
    // "binary:000000000000f03f".
    WriteBinaryData(name, &value, int(sizeof value));
}

QByteArray Registry::ReadBinaryData(const QString &name) const
{
    const RegValue *value = d->value(name);
    if (!value)
        return QByteArray();
    if (value->type != rdBinary)
        throw ERegistryException(invalidType(name));
    return value->bytes;
}

int Registry::ReadBinaryData(const QString &name, void *buffer, int bufSize) const
{
    const RegValue *value = d->value(name);
    if (!value)
        return 0;
    // Checked before copying, so a value that is too long leaves the buffer untouched instead of
    // being cut.
    if (value->type != rdBinary || value->bytes.size() > bufSize)
        throw ERegistryException(invalidType(name));
    // An empty value skips the copy, so buffer may be null in that case.
    if (!value->bytes.isEmpty())
        std::memcpy(buffer, value->bytes.constData(), size_t(value->bytes.size()));
    return int(value->bytes.size());
}

void Registry::WriteBinaryData(const QString &name, const QByteArray &data)
{
    d->setValue(RegValue { name, rdBinary, {}, 0, data });
}

void Registry::WriteBinaryData(const QString &name, const void *buffer, int size)
{
    // A null buffer is accepted only with size 0, which stores an empty value. A negative size
    // must stop here, because QByteArray would take it as a request to find the length by a
    // terminating zero.
    if (size < 0 || (size > 0 && !buffer))
        throw ERegistryException(failedToSet(name));
    WriteBinaryData(name, QByteArray(static_cast<const char *>(buffer), size));
}

} // namespace platform

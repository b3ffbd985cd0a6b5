#pragma once

#include "platform/exception.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A write to an INI file that could not be done; the file is left as it was.
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// UTF-16 files (as some editors save them) always carry their byte-order mark.
enum class TextEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

// The old INI file class: sections and keys matched without regard to case, defaults on
// reading, every write saved at once. A file name without a folder lies in the settings root
// (where the old system's profile functions put bare names); '\' in a name counts as '/'.
//
// A file is read as UTF-8 when it is valid UTF-8 (with or without a byte-order mark), else
// as GBK, and written back in the encoding it was read in; a file that is plain ASCII or
// new gets Options::newFileEncoding (GBK unless asked otherwise, as the old programs wrote).
// A GBK file written here whose bytes would pass for UTF-8 starts with the comment line
// "; encoding: GBK 编码" (in GBK), so that every value reads back as written; a file starting
// so is GBK, and one an editor converted to UTF-8, marker and all, is not.
// Comments and lines it does not understand survive a rewrite unchanged.
//
// A file that cannot be read, or is neither UTF-8 nor GBK, reads as empty (every read gives
// its default, readError() says why) and refuses every write, so it is never replaced by
// less than it had.
class IniFile
{
public:
    struct Options
    {
        TextEncoding newFileEncoding = TextEncoding::Gbk;
        // Mode 0600 for files that may hold logins or passwords.
        bool ownerOnly = false;
    };

    explicit IniFile(const QString &fileName);
    IniFile(const QString &fileName, const Options &options);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &FileName() const;

    // An existing key gives its value even when that is empty; leading and trailing blanks
    // and one pair of enclosing quotes are removed, as the old profile functions did.
    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives def.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    // An integer value other than 0 is true, 0 is false; a missing or non-integer value gives def.
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    double ReadFloat(const QString &section, const QString &ident, double def) const;

    // Values are stored so that they read back exactly (blanks at the ends or enclosing quotes
    // get a quote pair the old reader removes too). A line break in a value, or a name the
    // file format cannot hold, raises EIniFileException.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);
    void WriteFloat(const QString &section, const QString &ident, double value);

    QStringList ReadSection(const QString &section) const; // key names in file order
    QStringList ReadSections() const; // section names in file order
    QStringList ReadSectionValues(const QString &section) const; // "key=value" lines
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

    // Writes are already on disk unless inside beginUpdate()/endUpdate(); then this writes
    // the pending changes.
    void UpdateFile();

    // Groups many writes into one file replacement (a grid saving all its column widths).
    // Reads inside see the pending changes. endUpdate() of the outermost level writes them,
    // re-applied on the file's current content under the lock; on failure it raises
    // EIniFileException, drops them and leaves the file as it was.
    void beginUpdate();
    void endUpdate();

    // The encoding the file is read and written in.
    TextEncoding encoding() const;
    // Why the last read found no usable content (unreadable or undecodable file); empty otherwise.
    QString readError() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform

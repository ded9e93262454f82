// A Windows-style INI file held in memory: "[Section]" lines and "Key=Value" lines.
// Sections and keys are matched without regard to case; their order is kept, and lines that are
// neither (comments, blank lines) are kept where they stand. A value is the text after the first "="
// exactly as it stands (leading and trailing blanks included, only the line end removed).
// Files are windows-1251 text (a UTF-8 file with a byte-order mark is read too); reading accepts LF or
// CR LF, writing uses CR LF.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

// The most of a file IniFile::load reads: the program's INI files (settings about 45 KB, a position
// table of 200 rows about 10 KB) are far smaller; a huge file is not taken into memory whole.
constexpr qint64 kIniFileMaxBytes = 1 << 20;

class IniFile {
public:
    // Replaces the content by the file's; a missing or unreadable file gives an empty content.
    // Returns whether the file was read. Only the first `maxBytes` are read (up to the last whole
    // line); wasCut() then says so.
    bool load(const QString& path, qint64 maxBytes = kIniFileMaxBytes);
    bool wasCut() const { return cut_; }
    // Writes the content to a temporary file in the same folder and renames it over `path`, so the
    // file is always either the old or the new one. Returns false (and leaves the old file) on error,
    // with `error` (when given) naming the file and the reason.
    bool save(const QString& path, QString* error = nullptr) const;
    // Deletes the temporary files a save of `path` left behind when the program was killed between
    // writing and renaming ("<name>.XXXXXX" beside it, six letters or digits). Call it when no save
    // can be running (at start). Returns the number of files removed.
    static int removeStaleSaveTemporaries(const QString& path);

    // The same for bytes in memory.
    void parse(const QByteArray& bytes);
    QByteArray toBytes() const;
    QStringList toLines() const;

    // The value of the first matching key of the first matching section, or `def`.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The value as a decimal integer (blanks around it allowed); `def` when missing or not an integer.
    int32_t readInteger(const QString& section, const QString& key, int32_t def) const;
    // Replaces the value of an existing key in place, or appends the key to its section (the section is
    // appended to the file when missing). Line breaks inside a value are written as blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int32_t value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    QStringList sections() const;                      // section names in file order
    QStringList keys(const QString& section) const;    // key names of a section in file order
    // Key names and values of a section in file order (every key line, repeated keys included): one pass
    // for readers of long tables.
    QList<std::pair<QString, QString>> entries(const QString& section) const;

private:
    struct Line {
        bool isKey = false;
        QString key;    // trimmed key name (for matching)
        QString text;   // key lines: the text before "=" as written; other lines: the whole line
        QString value;  // key lines: the text after the first "="
    };
    struct Section {
        QString name;        // trimmed name between the brackets
        QString headerLine;  // the section line as written
        std::vector<Line> lines;
        // Case-folded key name -> the first of its lines: a settings file has sections of 200 keys,
        // read and written key by key.
        QHash<QString, size_t> keyIndex;
        void indexKeys();
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findKey(const Section& section, const QString& key);

    bool cut_ = false;
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
};

/*
 * Keeps an INI-style settings file as its lines. load reads at most maxBytes from the head of the
 * file, and parse splits the text into a preamble and sections whose lines keep their original
 * text, so toLines and save write back everything as read except what writeString, deleteKey and
 * eraseSection change. Each section holds a case-folded index from a key name to its first line;
 * findKey reads through it, and writeString and deleteKey keep it in step with the line list. Text
 * is decoded from windows-1251 unless a UTF-8 byte-order mark leads, and it is always saved as
 * windows-1251.
 */
#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "config/Cp1251.h"
#include "common/NumberText.h"
#include "platform/FileHead.h"
#include "platform/SaveFile.h"

namespace {

// Names that differ in length differ without regard to case too (case folding maps each character
// to one character).
bool sameName(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name with each character case-folded as sameName folds it: names are the same when their
// folded names are equal.
QString foldedName(const QString& name) {
    QString folded = name;
    QChar* c = folded.data();
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i].unicode() < 0x80) {  // most names: plain ASCII
            if (c[i].unicode() >= 'A' && c[i].unicode() <= 'Z') c[i] = QChar(c[i].unicode() + ('a' - 'A'));
        } else if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c[i], c[i + 1]));
            c[i] = QChar(QChar::highSurrogate(f));
            c[i + 1] = QChar(QChar::lowSurrogate(f));
            ++i;
        } else {
            c[i] = c[i].toCaseFolded();
        }
    }
    return folded;
}

// Line breaks become blanks, so a written value stays on its key's line and cannot start a new key
// or section when the file is saved and read again.
QString oneLine(QString value) {
    value.replace(QChar('\r'), QChar(' '));
    value.replace(QChar('\n'), QChar(' '));
    return value;
}

}  // namespace

// When the file cannot be read, the object parses empty bytes: it is left empty rather than
// keeping its previous content, and false is returned.
bool IniFile::load(const QString& path, qint64 maxBytes) {
    const std::optional<QByteArray> bytes = readFileHead(path, maxBytes, &cut_);
    parse(bytes.value_or(QByteArray()));
    return bytes.has_value();
}

bool IniFile::save(const QString& path, QString* error) const {
    return writeCp1251TextFile(path, toLines(), error, MissingFolder::Fail);
}

// Only names of the form "<target>.*" in the target's folder, hidden ones included, are
// candidates, and only those that savedFileOfTemporary maps back to the target's file name are
// removed; the count covers successful removals only.
int IniFile::removeStaleSaveTemporaries(const QString& path) {
    const QFileInfo target(path);
    QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList names = folder.entryList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (savedFileOfTemporary(name) == target.fileName() && folder.remove(name)) ++removed;
    return removed;
}

void IniFile::parse(const QByteArray& bytes) {
    // Clearing first makes a second load replace the content rather than append to it.
    preamble_.clear();
    sections_.clear();
    // A file saved by an editor as UTF-8 with a byte-order mark is read as such (and saved as windows-1251).
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    const QString content = utf8 ? QString::fromUtf8(bytes.mid(3)) : decodeCp1251(bytes);
    for (const QString& text : splitTextLines(content)) {
        const QString trimmed = text.trimmed();
        // The name is the text between '[' and the first ']', trimmed; without ']' the rest of the
        // line is taken, so "[ Main" gives "Main". The header line itself is kept verbatim.
        if (trimmed.startsWith(QChar('['))) {
            qsizetype close = trimmed.indexOf(QChar(']'));
            if (close < 0) close = trimmed.size();
            sections_.push_back(Section{trimmed.mid(1, close - 1).trimmed(), text, {}, {}});
            continue;
        }
        Line line;
        const qsizetype eq = text.indexOf(QChar('='));
        // The first '=' splits a key line, and a line starting with ';' is a comment even when it
        // holds '='. The untrimmed key text is kept so its spacing survives saving. Lines before
        // the first header go to the preamble, which key lookups never search.
        if (eq >= 0 && !trimmed.startsWith(QChar(';'))) {
            line.isKey = true;
            line.text = text.left(eq);
            line.key = line.text.trimmed();
            line.value = text.mid(eq + 1);
        } else {
            line.text = text;
        }
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(line);
    }
    for (Section& section : sections_) section.indexKeys();
}

void IniFile::Section::indexKeys() {
    keyIndex.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].isKey) {
            const QString name = foldedName(lines[i].key);
            // Only the first line of a repeated name is indexed, so reads and writes reach it and
            // later duplicates stay untouched.
            if (!keyIndex.contains(name)) keyIndex.insert(name, i);
        }
}

QStringList IniFile::toLines() const {
    QStringList out;
    // A key line is rebuilt from its original key text, '=' and its value, so an unchanged line
    // comes out exactly as it was read.
    auto put = [&out](const Line& line) { out << (line.isKey ? line.text + QChar('=') + line.value : line.text); };
    for (const Line& line : preamble_) put(line);
    for (const Section& section : sections_) {
        out << section.headerLine;
        for (const Line& line : section.lines) put(line);
    }
    return out;
}

QByteArray IniFile::toBytes() const { return encodeCp1251Lines(toLines()); }

const IniFile::Section* IniFile::findSection(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const Section& s : sections_)
        if (sameName(s.name, wanted)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& section, const QString& key) {
    const auto at = section.keyIndex.constFind(foldedName(key.trimmed()));
    return at == section.keyIndex.cend() ? nullptr : &section.lines[*at];
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    const Line* line = s ? findKey(*s, key) : nullptr;
    return line ? line->value : def;
}

int32_t IniFile::readInteger(const QString& section, const QString& key, int32_t def) const {
    const Section* s = findSection(section);
    const Line* line = s ? findKey(*s, key) : nullptr;
    // The Windows profile functions hand the value over without its surrounding blanks.
    return line ? strToIntDef(line->value.trimmed(), def) : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (!s) {
        const QString name = section.trimmed();
        sections_.push_back(Section{name, QChar('[') + name + QChar(']'), {}, {}});
        s = &sections_.back();
    }
    // findKey returns a const pointer, but it points into s->lines, which is modifiable here.
    if (Line* line = const_cast<Line*>(findKey(*s, key))) {
        line->value = oneLine(value);
        return;
    }
    Line line;
    line.isKey = true;
    line.key = key.trimmed();
    line.text = line.key;
    line.value = oneLine(value);
    // The blank lines that close a section stay after the new key.
    auto at = s->lines.end();
    while (at != s->lines.begin() && !(at - 1)->isKey && (at - 1)->text.trimmed().isEmpty()) --at;
    // Only blank lines follow the new key: no key line moves.
    s->keyIndex.insert(foldedName(line.key), size_t(at - s->lines.begin()));
    s->lines.insert(at, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int32_t value) {
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s) return;
    if (const Line* line = findKey(*s, key)) {
        s->lines.erase(s->lines.begin() + (line - s->lines.data()));
        // Erasing shifts the positions of later lines, so the whole index is rebuilt; a later
        // duplicate of the deleted name becomes the indexed one.
        s->indexKeys();
    }
}

void IniFile::eraseSection(const QString& section) {
    const QString wanted = section.trimmed();
    // Every section of that name is removed, not only the first one that findSection would return.
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, wanted); });
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : sections_) names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) names.append(line.key);
    return names;
}

QList<std::pair<QString, QString>> IniFile::entries(const QString& section) const {
    QList<std::pair<QString, QString>> list;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) list.append({line.key, line.value});
    return list;
}

/*
 * Parses and writes the text form of the registry tree. Section lines are [ROOT\path]. Value lines
 * are @=... or "name"=..., holding either a quoted text or hex: bytes. Lines starting with ; or #
 * are comments. Keys and values sit in maps indexed by their case-folded names, while each keeps
 * its own spelling for output. Parse is lenient and records a message for each line it skips;
 * Serialize writes the whole tree in the form Parse reads.
 */
#include "RegistryTree.h"

#include "LegacyText.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

namespace {

// Lower-case digits, matching the hex that QByteArray::toHex writes for binary data.
const char kHexDigits[] = "0123456789abcdef";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Carriage returns are trimmed too, so files with CRLF line ends parse like LF ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also requires equal lengths; bytes are compared one by one
    // through std::tolower.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void AppendQuoted(QByteArray& out, std::string_view text) {
    // The UTF-8 check covers the whole text: valid UTF-8 keeps its high bytes literal, while
    // otherwise every byte of 0x80 and above becomes \xHH, so the output is valid UTF-8 either
    // way.
    const bool utf8 = IsUtf8(text);
    out.append('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out.append("\\\\");
            continue;
        case '"':
            out.append("\\\"");
            continue;
        case '\n':
            out.append("\\n");
            continue;
        case '\r':
            out.append("\\r");
            continue;
        case '\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        // For example, a lone byte 0xE9 in non-UTF-8 text is written as \xe9, and DEL as \x7f in
        // any text.
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
            out.append("\\x");
            out.append(kHexDigits[byte >> 4]);
            out.append(kHexDigits[byte & 0xF]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out, QString& why) {
    out.clear();
    // pos starts on the opening quote, so the loop begins with the first character inside.
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash at the very end falls through to the missing-quote error.
        if (++pos >= s.size())
            break;
        switch (s[pos]) {
        case '\\':
            out.push_back('\\');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            // Exactly two hex digits must follow \x; \x1f, for example, gives the byte 0x1F, and
            // pos then moves past both digits.
            const int high = pos + 1 < s.size() ? HexValue(s[pos + 1]) : -1;
            const int low = pos + 2 < s.size() ? HexValue(s[pos + 2]) : -1;
            if (high < 0 || low < 0) {
                why = QStringLiteral("bad \\x escape");
                return false;
            }
            out.push_back(char(high * 16 + low));
            pos += 2;
            break;
        }
        default:
            why = QStringLiteral("unknown escape \\%1").arg(QChar::fromLatin1(s[pos]));
            return false;
        }
    }
    why = QStringLiteral("missing closing quote");
    return false;
}

// Blanks and commas between digits are skipped, so "de ad" and "de,ad" both give two bytes. An odd
// number of digits fails, and empty input gives empty data.
bool ParseHex(std::string_view s, QByteArray& out) {
    out.clear();
    int high = -1;
    for (const char c : s) {
        if (IsBlank(c) || c == ',')
            continue;
        const int digit = HexValue(c);
        if (digit < 0)
            return false;
        if (high < 0) {
            high = digit;
        } else {
            out.append(char(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

// name=value after a section header; false with a reason when the line cannot be read.
bool ParseValueLine(std::string_view line, CRegistryValue& value, QString& why) {
    std::size_t pos = 0;
    // The caller skips empty lines, so front() has a character to read; @ names the value whose
    // name is empty.
    if (line.front() == '@') {
        value.name.clear();
        pos = 1;
    } else if (line.front() == '"') {
        if (!ParseQuoted(line, pos, value.name, why))
            return false;
        // Names over the limit are refused here, as they are when a value is set through the
        // store.
        if (value.name.size() > CRegistryTree::kMaxValueNameLength) {
            why = QStringLiteral("value name too long");
            return false;
        }
    } else {
        why = QStringLiteral("expected a section, @ or a quoted value name");
        return false;
    }
    std::string_view rest = Trim(line.substr(pos));
    if (rest.empty() || rest.front() != '=') {
        why = QStringLiteral("expected '=' after the value name");
        return false;
    }
    rest = Trim(rest.substr(1));
    // A quoted value must end the line; anything but blanks after its closing quote rejects the
    // line.
    if (!rest.empty() && rest.front() == '"') {
        std::size_t end = 0;
        std::string text;
        if (!ParseQuoted(rest, end, text, why))
            return false;
        if (!Trim(rest.substr(end)).empty()) {
            why = QStringLiteral("text after the closing quote");
            return false;
        }
        value.type = RegistryValueType::String;
        value.data = QByteArray(text.data(), qsizetype(text.size()));
        return true;
    }
    // The hex: prefix is accepted in any case, and the rest is read by ParseHex.
    if (rest.size() >= 4 && EqualsNoCase(rest.substr(0, 4), "hex:")) {
        value.type = RegistryValueType::Binary;
        if (ParseHex(rest.substr(4), value.data))
            return true;
        why = QStringLiteral("bad hex data");
        return false;
    }
    why = QStringLiteral("expected a quoted text or hex: data");
    return false;
}

} // namespace

CRegistryTree::CRegistryTree() {
    // Each root gets its display name, which Serialize uses to start every section path.
    roots[std::size_t(RegistryRoot::CurrentUser)].name = RootName(RegistryRoot::CurrentUser);
    roots[std::size_t(RegistryRoot::ClassesRoot)].name = RootName(RegistryRoot::ClassesRoot);
}

const char* CRegistryTree::RootName(RegistryRoot root) {
    // Any root other than ClassesRoot is named as the current user.
    return root == RegistryRoot::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

bool CRegistryTree::RootFromName(std::string_view name, RegistryRoot& root) {
    if (EqualsNoCase(name, "HKEY_CURRENT_USER") || EqualsNoCase(name, "HKCU")) {
        root = RegistryRoot::CurrentUser;
        return true;
    }
    if (EqualsNoCase(name, "HKEY_CLASSES_ROOT") || EqualsNoCase(name, "HKCR")) {
        root = RegistryRoot::ClassesRoot;
        return true;
    }
    return false;
}

bool CRegistryTree::SplitFullKey(std::string_view fullKey, RegistryRoot& root,
                                 std::string& subKey) {
    // Leading backslashes are dropped. "\HKCU\Software\App" gives CurrentUser and "Software\App",
    // while "HKCR" alone gives an empty sub-key, meaning the root itself.
    while (!fullKey.empty() && fullKey.front() == '\\')
        fullKey.remove_prefix(1);
    const std::size_t slash = fullKey.find('\\');
    if (!RootFromName(fullKey.substr(0, slash), root))
        return false;
    subKey =
        slash == std::string_view::npos ? std::string() : std::string(fullKey.substr(slash + 1));
    return true;
}

std::string CRegistryTree::Fold(std::string_view name) {
    // Only valid UTF-8 is case-folded through Qt; other bytes are used as they are, so their case
    // still matters.
    if (!IsUtf8(name))
        return std::string(name);
    return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

bool CRegistryTree::SplitPath(std::string_view path, std::vector<std::string>& parts) {
    parts.clear();
    std::size_t start = 0;
    // Using <= lets the text after the last backslash be read. Empty parts from doubled, leading
    // or trailing backslashes are skipped, so "a\\b\" gives a and b, and an empty path gives no
    // parts, meaning the root.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        const bool control = std::any_of(part.begin(), part.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        });
        // The depth check runs before each append, so at most kMaxDepth parts are accepted.
        if (control || part.size() > kMaxNameLength || parts.size() >= std::size_t(kMaxDepth))
            return false;
        parts.emplace_back(part);
    }
    return true;
}

const CRegistryTree::Key* CRegistryTree::FindKey(RegistryRoot root, std::string_view subKey) const {
    std::vector<std::string> parts;
    if (!SplitPath(subKey, parts))
        return nullptr;
    const Key* key = &Root(root);
    for (const std::string& part : parts) {
        const auto it = key->subKeys.find(Fold(part));
        if (it == key->subKeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

CRegistryTree::Key* CRegistryTree::FindKey(RegistryRoot root, std::string_view subKey) {
    // The non-const overload reuses the const lookup; the cast only removes const that this
    // non-const call already had.
    return const_cast<Key*>(std::as_const(*this).FindKey(root, subKey));
}

CRegistryTree::Key* CRegistryTree::CreateKey(RegistryRoot root, std::string_view subKey) {
    std::vector<std::string> parts;
    if (!SplitPath(subKey, parts))
        return nullptr;
    Key* key = &Root(root);
    for (std::string& part : parts) {
        // operator[] inserts an empty slot for a new name; an existing key keeps the spelling it
        // was created with.
        std::unique_ptr<Key>& slot = key->subKeys[Fold(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = std::move(part);
        }
        key = slot.get();
    }
    return key;
}

bool CRegistryTree::DeleteKey(RegistryRoot root, std::string_view subKey) {
    std::vector<std::string> parts;
    // An empty path would name the root, which cannot be removed.
    if (!SplitPath(subKey, parts) || parts.empty())
        return false;
    Key* parent = &Root(root);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto it = parent->subKeys.find(Fold(parts[i]));
        if (it == parent->subKeys.end())
            return false;
        parent = it->second.get();
    }
    // Erasing the owning pointer frees the key together with its whole subtree.
    return parent->subKeys.erase(Fold(parts.back())) > 0;
}

CRegistryTree CRegistryTree::Parse(QByteArrayView bytes, QStringList* problems) {
    CRegistryTree tree;
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    // problems may be null, in which case the messages are dropped.
    const auto complain = [problems](int lineNumber, const QString& why) {
        if (problems)
            problems->append(QStringLiteral("line %1: %2").arg(lineNumber).arg(why));
    };
    Key* current = nullptr;
    bool inBadSection = false;
    // lineNumber counts every line, blank and comment lines included, so messages point at the
    // file's own lines.
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            RegistryRoot root{};
            std::string subKey;
            current = nullptr;
            // The section stays marked bad until its header is fully accepted. Values under a bad
            // header are dropped without a message of their own, since the header was already
            // reported. CreateKey also creates missing parents, so sections may come in any order.
            inBadSection = true;
            if (line.back() != ']')
                complain(lineNumber, QStringLiteral("section without closing ]"));
            else if (!SplitFullKey(line.substr(1, line.size() - 2), root, subKey))
                complain(lineNumber, QStringLiteral("unknown root key"));
            else if (!(current = tree.CreateKey(root, subKey)))
                complain(lineNumber, QStringLiteral("invalid key name"));
            else
                inBadSection = false;
            continue;
        }
        CRegistryValue value;
        QString why;
        if (!ParseValueLine(line, value, why)) {
            complain(lineNumber, why);
        } else if (!current) {
            // A value before the first section is reported only when no bad header came before it.
            if (!inBadSection)
                complain(lineNumber, QStringLiteral("value before any section"));
        } else {
            // A repeated name replaces the earlier value, spelling included.
            current->values[Fold(value.name)] = std::move(value);
        }
    }
    return tree;
}

QByteArray CRegistryTree::FormatValue(const CRegistryValue& value) {
    QByteArray out;
    if (value.name.empty())
        out.append('@');
    else
        AppendQuoted(out, value.name);
    out.append('=');
    // String data is written quoted; any other type is written as hex: with no separators, which
    // ParseHex reads back.
    if (value.type == RegistryValueType::String)
        AppendQuoted(out, std::string_view(value.data.constData(), std::size_t(value.data.size())));
    else
        out.append("hex:").append(value.data.toHex());
    return out;
}

QByteArray CRegistryTree::Serialize() const {
    QByteArray out("; Parlevox settings store. Parlevox rewrites this file whole; change values "
                   "with parlevox-registry.\n");
    const std::function<void(const Key&, const std::string&, bool)> write =
        [&](const Key& key, const std::string& path, bool isRoot) {
            // A root gets a section only when it holds values, but every sub-key gets one, so
            // empty keys come back when the file is parsed.
            if (!isRoot || !key.values.empty()) {
                out.append("\n[").append(path.data(), qsizetype(path.size())).append("]\n");
                for (const auto& [folded, value] : key.values)
                    out.append(FormatValue(value)).append('\n');
            }
            // Paths are built from the stored spellings joined by backslashes, and each child
            // follows its parent's section.
            for (const auto& [folded, child] : key.subKeys)
                write(*child, path + '\\' + child->name, false);
        };
    // Roots are written in the order of the array.
    for (const Key& root : roots)
        write(root, root.name, true);
    return out;
}

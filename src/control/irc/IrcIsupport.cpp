/*
 * Parses the server's ISUPPORT tokens into an IrcIsupport by copying a base and applying each
 * token in order through a table of per-key rules. Every token is kept raw in tokens, and a key
 * that has a rule also updates its typed field. A negated "-KEY" removes the raw entry and either
 * restores the rule's default value or clears its flag. Malformed values mostly leave the field as
 * it was. The accessors then answer mode kinds, prefix symbols, channel-name tests and target
 * limits from the parsed fields.
 */
#include "IrcIsupport.h"

#include "control/irc/IrcMessage.h"

#include <functional>
#include <vector>

namespace {

// ISUPPORT value escapes: \xHH for any byte (\x20 space, \x5C backslash, \x3D '=').
QString unescapeValue(QStringView value) {
    // A value without the escape prefix is returned unchanged, which skips the byte round trip.
    if (!value.contains(QLatin1String("\\x")))
        return value.toString();
    QByteArray bytes;
    const QByteArray utf8 = value.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // An escape needs both hex digits present, so one cut short at the end is copied
        // literally. Each valid escape becomes one raw byte, so several escapes can build a
        // multi-byte UTF-8 character before the final decode.
        if (utf8[i] == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x') {
            bool ok = false;
            const int byte = utf8.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(byte));
                i += 3;
                continue;
            }
        }
        bytes.append(utf8[i]);
    }
    return QString::fromUtf8(bytes);
}

// Only non-negative integers are stored; a negative or non-numeric value leaves into untouched and
// returns false, so a bad NICKLEN keeps the previous length.
bool parseInt(const QString& value, int& into) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok && n >= 0)
        into = n;
    return ok && n >= 0;
}

void applyPrefix(IrcIsupport& s, const QString& v) {
    // An empty PREFIX means no prefix modes at all. A malformed one, or one whose modes and
    // symbols differ in count, is ignored. "(qov).@+" gives modes qov and symbols .@+, paired by
    // position.
    if (v.isEmpty()) {
        s.prefixModes.clear();
        s.prefixChars.clear();
        return;
    }
    const qsizetype close = v.indexOf(QLatin1Char(')'));
    if (!v.startsWith(QLatin1Char('(')) || close < 0)
        return;
    const QString modes = v.mid(1, close - 1);
    const QString chars = v.mid(close + 1);
    if (modes.size() != chars.size())
        return;
    s.prefixModes = modes;
    s.prefixChars = chars;
}

void applyChanModes(IrcIsupport& s, const QString& v) {
    const QStringList groups = v.split(QLatin1Char(','));
    // A value with fewer than four groups is ignored, and groups past the fourth are dropped.
    if (groups.size() < 4)
        return;
    s.chanModesA = groups[0];
    s.chanModesB = groups[1];
    s.chanModesC = groups[2];
    s.chanModesD = groups[3];
}

void applyTargMax(IrcIsupport& s, const QString& v) {
    // Each TARGMAX replaces the whole map. "JOIN:" with no number maps to -1. An entry with no
    // colon or an empty command is skipped, and a bad number skips only its own entry.
    s.targMax.clear();
    for (const QString& entry : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        int limit = -1;
        const QString number = entry.mid(colon + 1);
        if (!number.isEmpty() && !parseInt(number, limit))
            continue;
        s.targMax.insert(entry.left(colon).toUpper(), limit);
    }
}

void applyCaseMapping(IrcIsupport& s, const QString& v) {
    s.caseMappingName = v;
    s.caseMapping = IrcCaseMappingFromName(v);
}

using Apply = std::function<void(IrcIsupport&, const QString&)>;

// Each builder binds a member pointer, so one lambda shape serves every field of that type; flags
// ignore the value, so "SAFELIST=x" still sets the flag.
Apply intField(int IrcIsupport::*field) {
    return [field](IrcIsupport& s, const QString& v) { parseInt(v, s.*field); };
}

Apply stringField(QString IrcIsupport::*field, bool upper = false) {
    return [field, upper](IrcIsupport& s, const QString& v) { s.*field = upper ? v.toUpper() : v; };
}

Apply flagField(bool IrcIsupport::*field) {
    return [field](IrcIsupport& s, const QString&) { s.*field = true; };
}

// For flag rules defaultValue is null and flag names the member that a negation clears; for the
// others flag is null, and a negation reapplies defaultValue through apply.
struct TokenRule {
    const char* key;
    const char* defaultValue; // applied on "-KEY"; nullptr: a flag, cleared on "-KEY"
    bool IrcIsupport::*flag;
    Apply apply;
};

const std::vector<TokenRule>& rules() {
    // Built once on first use. NICKLEN and MAXNICKLEN write the same field, so whichever comes
    // later wins. A negated rule's default text is parsed like a received value, so "-NETWORK"
    // empties the name and "-TARGMAX" empties the map.
    static const std::vector<TokenRule> table = {
        {"PREFIX", "(ov)@+", nullptr, applyPrefix},
        {"CHANMODES", "b,k,l,imnpst", nullptr, applyChanModes},
        {"CHANTYPES", "#&", nullptr, stringField(&IrcIsupport::chanTypes)},
        {"CASEMAPPING", "rfc1459", nullptr, applyCaseMapping},
        {"NETWORK", "", nullptr, stringField(&IrcIsupport::network)},
        {"STATUSMSG", "", nullptr, stringField(&IrcIsupport::statusMsg)},
        {"ELIST", "", nullptr, stringField(&IrcIsupport::elist, true)},
        {"IRCD", "", nullptr, stringField(&IrcIsupport::ircd)},
        {"NICKLEN", "9", nullptr, intField(&IrcIsupport::nickLen)},
        {"MAXNICKLEN", "9", nullptr, intField(&IrcIsupport::nickLen)},
        {"USERLEN", "0", nullptr, intField(&IrcIsupport::userLen)},
        {"HOSTLEN", "0", nullptr, intField(&IrcIsupport::hostLen)},
        {"CHANNELLEN", "200", nullptr, intField(&IrcIsupport::channelLen)},
        {"TOPICLEN", "0", nullptr, intField(&IrcIsupport::topicLen)},
        {"KICKLEN", "0", nullptr, intField(&IrcIsupport::kickLen)},
        {"AWAYLEN", "0", nullptr, intField(&IrcIsupport::awayLen)},
        {"MODES", "3", nullptr, intField(&IrcIsupport::modes)},
        {"MAXTARGETS", "1", nullptr, intField(&IrcIsupport::maxTargets)},
        {"LINELEN", "512", nullptr, intField(&IrcIsupport::lineLen)},
        {"SILENCE", "0", nullptr, intField(&IrcIsupport::silence)},
        {"TARGMAX", "", nullptr, applyTargMax},
        {"SAFELIST", nullptr, &IrcIsupport::safeList, flagField(&IrcIsupport::safeList)},
        {"UTF8ONLY", nullptr, &IrcIsupport::utf8Only, flagField(&IrcIsupport::utf8Only)},
        {"IRCX", nullptr, &IrcIsupport::ircx, flagField(&IrcIsupport::ircx)},
        {"NAMESX", nullptr, &IrcIsupport::namesx, flagField(&IrcIsupport::namesx)},
        {"UHNAMES", nullptr, &IrcIsupport::uhnames, flagField(&IrcIsupport::uhnames)},
    };
    return table;
}

// Linear search with an exact match, which relies on applyToken having upper-cased the key.
const TokenRule* ruleFor(const QString& key) {
    for (const TokenRule& rule : rules()) {
        if (key == QLatin1String(rule.key))
            return &rule;
    }
    return nullptr;
}

void applyToken(IrcIsupport& s, const QString& token) {
    if (token.isEmpty())
        return;
    const bool negated = token.startsWith(QLatin1Char('-'));
    const qsizetype eq = token.indexOf(QLatin1Char('='));
    // For "-NICKLEN=5" the key is taken after the dash up to the '=', giving NICKLEN. Keys are
    // upper-cased, so "nicklen=30" applies to NICKLEN.
    const QString key =
        (negated ? token.mid(1, eq < 0 ? -1 : eq - 1) : token.left(eq < 0 ? token.size() : eq))
            .toUpper();
    // A bare "-", or a token starting with '=', gives an empty key and is ignored.
    if (key.isEmpty())
        return;
    const TokenRule* rule = ruleFor(key);
    // A negation ignores any value it carries.
    if (negated) {
        s.tokens.remove(key);
        if (!rule)
            return;
        if (rule->defaultValue)
            rule->apply(s, QString::fromLatin1(rule->defaultValue));
        else
            s.*(rule->flag) = false;
        return;
    }
    // A token without '=' is stored with a null value; a flag rule still sets its flag, while for
    // an integer rule parseInt fails and the field is kept.
    const QString value = eq < 0 ? QString() : unescapeValue(QStringView(token).sliced(eq + 1));
    s.tokens.insert(key, value);
    if (rule)
        rule->apply(s, value);
}

} // namespace

// Starts from the default-built fields and replaces only the prefix modes, the prefix symbols and
// the no-argument mode group; every other field keeps its declared default.
IrcIsupport IrcIsupport::ircxDefaults() {
    IrcIsupport s;
    s.prefixModes = QStringLiteral("qov");
    s.prefixChars = QStringLiteral(".@+");
    s.chanModesD = QStringLiteral("imnpsthuwfxarzde");
    return s;
}

// PREFIX letters are checked first, so a letter listed both as a prefix and in a CHANMODES group
// is a prefix mode; a letter found in no group counts as taking no argument.
IrcIsupport::ModeKind IrcIsupport::modeKind(QChar letter) const {
    if (prefixModes.contains(letter))
        return ModeKind::Prefix;
    if (chanModesA.contains(letter))
        return ModeKind::List;
    if (chanModesB.contains(letter))
        return ModeKind::AlwaysArg;
    if (chanModesC.contains(letter))
        return ModeKind::SetArg;
    return ModeKind::NoArg;
}

// Symbol and letter are paired by index; an unknown symbol, or one with no letter at the same
// position, gives a null QChar.
QChar IrcIsupport::modeForPrefix(QChar symbol) const {
    const qsizetype i = prefixChars.indexOf(symbol);
    return i < 0 || i >= prefixModes.size() ? QChar() : prefixModes[i];
}

QChar IrcIsupport::prefixForMode(QChar letter) const {
    const qsizetype i = prefixModes.indexOf(letter);
    return i < 0 || i >= prefixChars.size() ? QChar() : prefixChars[i];
}

// Only the first character decides, and an empty name is never a channel.
bool IrcIsupport::isChannelName(QStringView name) const {
    return !name.isEmpty() && chanTypes.contains(name.front());
}

// A command listed in TARGMAX wins even when its limit is -1, which is returned as is; any other
// command falls back to MAXTARGETS.
int IrcIsupport::targetLimit(QStringView command) const {
    const auto it = targMax.constFind(command.toString().toUpper());
    if (it != targMax.cend())
        return it.value();
    return maxTargets;
}

IrcIsupport IsupportParseTokens(const QStringList& tokens, const IrcIsupport& base) {
    IrcIsupport result = base;
    for (const QString& token : tokens)
        applyToken(result, token);
    return result;
}

IrcIsupport IsupportParse(const IrcMessage& rplIsupport, const IrcIsupport& base) {
    const QStringList& p = rplIsupport.params;
    // The reply's first parameter is the nickname and its last is the human-readable text, so only
    // the middle ones are tokens: with params [nick, A, B, text], A and B are applied.
    if (p.size() < 3)
        return base; // nick and human text only: nothing to apply
    return IsupportParseTokens(p.mid(1, p.size() - 2), base);
}

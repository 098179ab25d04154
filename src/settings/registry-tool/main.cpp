// parlevox-registry: lists, reads, writes and deletes values of the Parlevox settings store.
#include "settings/RegistryStore.h"
#include "settings/RegistryTree.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exit status of the tool: 1 for a missing key or value or a failed write, 2 for a wrong command
// line.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

const char kUsageLine[] = "Usage: parlevox-registry [--file=PATH] COMMAND [ARGUMENT]...\n";
const char kUsage[] =
    "Read and change the settings store of Parlevox.\n"
    "\n"
    "  list [KEY]               sub-keys (ending in \\) and values of KEY\n"
    "  get KEY NAME             a string as it is, binary data as lower-case hex\n"
    "  set KEY NAME TEXT        set a string value, creating KEY when needed\n"
    "  set-binary KEY NAME HEX  set a binary value from hex digits\n"
    "  delete KEY [NAME]        delete a value, or KEY with everything below it\n"
    "KEY starts with HKEY_CURRENT_USER or HKEY_CLASSES_ROOT, parts separated by \\;\n"
    "an empty NAME (\"\") is the key's default value.\n"
    "\n"
    "      --file=PATH          work on the store file PATH instead of the user's own\n"
    "                           ($XDG_CONFIG_HOME/Brevanto/Parlevox 3.0/registry.ini)\n"
    "  -h, --help               display this help and exit\n"
    "      --version            output version information and exit\n"
    "\n"
    "Exit status is 0 on success, 1 when the key or value is missing or the store cannot be\n"
    "written, 2 for a wrong command line.\n";

// Prints the message to standard error and returns the code, so callers can return Fail(...)
// directly; a usage error adds the usage line and a pointer to --help.
int Fail(ExitCode code, const std::string& message) {
    std::fprintf(stderr, "parlevox-registry: %s\n", message.c_str());
    if (code == Usage)
        std::fprintf(stderr, "%sTry 'parlevox-registry --help' for more information.\n",
                     kUsageLine);
    return code;
}

// Writes raw bytes rather than a C string, so data that holds zero bytes prints in full, then ends
// the line.
void Print(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// The empty name is the default value; other names are quoted for messages.
std::string ValueLabel(const std::string& name) {
    return name.empty() ? std::string("(default)") : '"' + name + '"';
}

// Maps a store status to a message for standard error; any status not listed, a write fault
// included, gets the generic write message.
std::string StatusText(RegistryStatus status) {
    switch (status) {
    case RegistryTimeout:
        return "the store is locked by another program; try again";
    case RegistryInvalidName:
        return "invalid key or value name";
    case RegistryAccessDenied:
        return "the store file cannot be replaced (see the messages above)";
    default:
        return "the store file could not be written";
    }
}

// One parsed command: root and subKey come from splitting fullKey, which is kept for messages, and
// args holds the words after the key.
struct Command {
    CRegistryStore store;
    RegistryRoot root = HKEY_CURRENT_USER;
    std::string fullKey;
    std::string subKey;
    std::vector<std::string> args; // after the key

    int List() const {
        CRegistryListing listing;
        // Sub-keys print first, each with a trailing backslash, then the values in the text form
        // of the store file.
        if (store.ListKey(root, subKey, listing) != RegistrySuccess)
            return Fail(Failed, "no such key: " + fullKey);
        for (const std::string& name : listing.subKeys)
            std::printf("%s\\\n", name.c_str());
        for (const CRegistryValue& value : listing.values)
            Print(CRegistryTree::FormatValue(value));
        return Ok;
    }

    int Get() const {
        CRegistryValue value;
        // Checking the key first tells a missing key apart from a missing value in the message.
        if (!store.KeyExists(root, subKey))
            return Fail(Failed, "no such key: " + fullKey);
        if (store.QueryValue(root, subKey, args[0], value) != RegistrySuccess)
            return Fail(Failed, "no value " + ValueLabel(args[0]) + " under " + fullKey);
        Print(value.type == RegistryValueType::Binary ? value.data.toHex() : value.data);
        return Ok;
    }

    int Set(RegistryValueType type) const {
        // The text goes in as given; for set-binary the data is replaced below by the decoded hex.
        CRegistryValue value{args[0], type, QByteArray::fromStdString(args[1])};
        if (type == RegistryValueType::Binary) {
            const QByteArray hex = QByteArray::fromStdString(args[1]);
            const auto result = QByteArray::fromHex(hex);
            // Every character must be a hex digit and the count must be even: "0c47" becomes two
            // bytes, while "0c4" or "zz" is a usage error.
            const bool valid =
                hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c));
                });
            if (!valid)
                return Fail(Usage, "not an even number of hex digits: " + args[1]);
            value.data = result;
        }
        const RegistryStatus status = store.SetValue(root, subKey, value);
        return status == RegistrySuccess ? Ok : Fail(Failed, StatusText(status));
    }

    int Delete() const {
        if (!store.KeyExists(root, subKey))
            return Fail(Failed, "no such key: " + fullKey);
        if (args.empty()) {
            std::vector<std::string> parts;
            // A sub-key with no parts after splitting, such as an empty or all-backslash one,
            // names the root itself and is refused before the store is asked.
            if (CRegistryTree::SplitPath(subKey, parts) && parts.empty())
                return Fail(Usage, "a root key cannot be deleted");
            const RegistryStatus status = store.DeleteKey(root, subKey);
            return status == RegistrySuccess ? Ok : Fail(Failed, StatusText(status));
        }
        const RegistryStatus status = store.DeleteValue(root, subKey, args[0]);
        // A missing value gets its own message; other failures go through StatusText.
        if (status == RegistryNotFound)
            return Fail(Failed, "no value " + ValueLabel(args[0]) + " under " + fullKey);
        return status == RegistrySuccess ? Ok : Fail(Failed, StatusText(status));
    }
};

} // namespace

int main(int argc, char** argv) {
    // Every word after the program name, consumed from the front as options and the command are
    // recognized.
    std::vector<std::string> words(argv + 1, argv + argc);
    QString file;
    // Options come before the command; after it every word is an argument ("-" starts none).
    while (!words.empty() && words[0].size() > 1 && words[0][0] == '-') {
        const std::string option = words[0];
        words.erase(words.begin());
        if (option == "--help" || option == "-h") {
            std::fputs(kUsageLine, stdout);
            std::fputs(kUsage, stdout);
            return Ok;
        }
        if (option == "--version") {
            std::printf("parlevox-registry (Parlevox) %s\n", PARLEVOX_VERSION);
            return Ok;
        }
        // "--" ends the options, so the next word is the command even if it starts with a dash.
        if (option == "--") {
            break;
        }
        // Both --file=PATH and --file PATH are accepted; the path is decoded from the local 8-bit
        // encoding.
        if (option.rfind("--file=", 0) == 0) {
            file = QString::fromLocal8Bit(option.substr(7).c_str());
        } else if (option == "--file") {
            if (words.empty())
                return Fail(Usage, "option '--file' requires an argument");
            file = QString::fromLocal8Bit(words[0].c_str());
            words.erase(words.begin());
        } else {
            return Fail(Usage, "unrecognized option '" + option + "'");
        }
    }
    if (words.empty())
        return Fail(Usage, "no command given");
    const std::string verb = words[0];
    words.erase(words.begin());

    // With no key, list prints the two roots instead of going through the store.
    if (verb == "list" && words.empty()) {
        std::printf("HKEY_CURRENT_USER\\\nHKEY_CLASSES_ROOT\\\n");
        return Ok;
    }
    struct Arity {
        const char* verb;
        std::size_t least, most;
    };
    // Argument counts per verb, key included: delete takes a key and an optional value name, so
    // one or two words.
    static const Arity arities[] = {
        {"list", 1, 1}, {"get", 2, 2}, {"set", 3, 3}, {"set-binary", 3, 3}, {"delete", 1, 2}};
    const Arity* arity = nullptr;
    for (const Arity& a : arities)
        if (verb == a.verb)
            arity = &a;
    if (!arity)
        return Fail(Usage, "unknown command: " + verb);
    if (words.size() < arity->least || words.size() > arity->most)
        return Fail(Usage, "wrong number of arguments for " + verb);

    // An empty --file means the user's own store; words[0] is the key and the rest become args.
    Command command{file.isEmpty() ? CRegistryStore() : CRegistryStore(file),
                    HKEY_CURRENT_USER,
                    words[0],
                    std::string(),
                    {words.begin() + 1, words.end()}};
    std::vector<std::string> parts;
    // "HKCU\Software" splits into the current-user root and "Software"; a word without a known
    // root is a usage error.
    if (!CRegistryTree::SplitFullKey(command.fullKey, command.root, command.subKey))
        return Fail(Usage,
                    "a key starts with HKEY_CURRENT_USER or HKEY_CLASSES_ROOT: " + command.fullKey);
    // The parts are only checked here for valid names; each command passes the sub-key on as text.
    if (!CRegistryTree::SplitPath(command.subKey, parts))
        return Fail(Usage, "invalid key name: " + command.fullKey);

    if (verb == "list")
        return command.List();
    if (verb == "get")
        return command.Get();
    if (verb == "set")
        return command.Set(RegistryValueType::String);
    if (verb == "set-binary")
        return command.Set(RegistryValueType::Binary);
    // Only delete is left, since the arity table admits no other verb.
    return command.Delete();
}

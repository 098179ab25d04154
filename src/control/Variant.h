#pragma once

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The value that crosses the control's interface where the operations and events take a VARIANT:
// nothing, a 16- or 32-bit integer, a UTF-8 string, an array of strings, or a reference to another
// value. A reference is distinct from the value it refers to, because the chat code treats a string
// held directly and a string reached through a reference differently.
class CVariant {
public:
    enum class Kind { Empty, Short, Long, String, StringArray, Reference };

    CVariant() = default;
    static CVariant Short(std::int16_t value);
    static CVariant Long(std::int32_t value);
    static CVariant String(std::string value);
    static CVariant StringArray(std::vector<std::string> values);
    // A reference shares the referred value: a copy of the reference refers to the same value.
    static CVariant Reference(CVariant target);

    Kind kind() const;
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsInteger() const { return kind() == Kind::Short || kind() == Kind::Long; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsReference() const { return kind() == Kind::Reference; }

    // Each accessor answers the held value only; a mismatched kind gives 0 or empty.
    std::int32_t ToLong() const; // a 16-bit value is sign-extended
    std::string ToString() const;
    std::vector<std::string> ToStringArray() const;
    // The value a reference points at; any other value answers itself.
    const CVariant& Deref() const;

    // A string held directly or through one reference (the message-text rule).
    bool HoldsText() const;
    std::string Text() const;

    bool operator==(const CVariant& other) const;

private:
    using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, std::string,
                                 std::vector<std::string>, std::shared_ptr<const CVariant>>;
    explicit CVariant(Storage storage) : storage(std::move(storage)) {}
    Storage storage;
};

Q_DECLARE_METATYPE(CVariant)

/*
 * Builds variants through typed factories and reads them back through lenient accessors that
 * answer 0 or empty when the kind does not match. Deref unwraps one level of reference, and
 * HoldsText and Text both rely on that.
 */
#include "control/Variant.h"

CVariant CVariant::Short(std::int16_t value) {
    return CVariant(Storage(value));
}

CVariant CVariant::Long(std::int32_t value) {
    return CVariant(Storage(value));
}

CVariant CVariant::String(std::string value) {
    return CVariant(Storage(std::move(value)));
}

CVariant CVariant::StringArray(std::vector<std::string> values) {
    return CVariant(Storage(std::move(values)));
}

CVariant CVariant::Reference(CVariant target) {
    return CVariant(Storage(std::make_shared<const CVariant>(std::move(target))));
}

CVariant::Kind CVariant::kind() const {
    // Kind's order must match the order of Storage's alternatives, since the index is cast
    // straight to the enum.
    return static_cast<Kind>(storage.index());
}

std::int32_t CVariant::ToLong() const {
    if (const auto* s = std::get_if<std::int16_t>(&storage))
        return *s;
    if (const auto* l = std::get_if<std::int32_t>(&storage))
        return *l;
    return 0;
}

std::string CVariant::ToString() const {
    if (const auto* s = std::get_if<std::string>(&storage))
        return *s;
    return {};
}

std::vector<std::string> CVariant::ToStringArray() const {
    if (const auto* a = std::get_if<std::vector<std::string>>(&storage))
        return *a;
    return {};
}

const CVariant& CVariant::Deref() const {
    // Only one level is unwrapped: a reference to a reference answers the inner reference, not its
    // string, and a reference whose pointer is null answers itself.
    if (const auto* r = std::get_if<std::shared_ptr<const CVariant>>(&storage); r && *r)
        return **r;
    return *this;
}

bool CVariant::HoldsText() const {
    return Deref().IsString();
}

std::string CVariant::Text() const {
    return Deref().ToString();
}

// Two references compare by what they point at, but a reference never equals the plain value it
// refers to, because the kinds differ and that check comes first.
bool CVariant::operator==(const CVariant& other) const {
    if (kind() != other.kind())
        return false;
    if (IsReference())
        return Deref() == other.Deref();
    return storage == other.storage;
}

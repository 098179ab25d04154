/*
 * Implements the shared-handle item bag. Every accessor goes through Checked, which throws
 * InvalidArgument on a null handle, except ItemOr, which returns its fallback. Items are
 * name-value pairs in a vector searched linearly by exact name, so first-insertion order is kept.
 */
#include "control/ItemBag.h"

#include "control/ControlErrors.h"
#include "control/DispatchException.h"

#include <algorithm>

CItemBag CItemBag::Make(std::string kind) {
    auto data = std::make_shared<Data>();
    data->kind = std::move(kind);
    return CItemBag(std::move(data));
}

CItemBag::Data& CItemBag::Checked() const {
    if (!data)
        throw CDispatchException(ControlError::InvalidArgument, "The item bag is null.");
    return *data;
}

std::string CItemBag::BagKind() const {
    return Checked().kind;
}

void CItemBag::SetBagKind(const std::string& kind) {
    Checked().kind = kind;
}

CVariant CItemBag::ItemNames() const {
    std::vector<std::string> names;
    for (const auto& item : Checked().items)
        names.push_back(item.first);
    return CVariant::StringArray(std::move(names));
}

// Yields 1 or 0 from a linear exact-name search.
std::int32_t CItemBag::HasItem(const std::string& name) const {
    const auto& items = Checked().items;
    return std::any_of(items.begin(), items.end(),
                       [&](const auto& item) { return item.first == name; })
               ? 1
               : 0;
}

CVariant CItemBag::Item(const std::string& name) const {
    for (const auto& item : Checked().items) {
        if (item.first == name)
            return item.second;
    }
    throw CDispatchException(ControlError::NoSuchItem, "The bag has no item \"" + name + "\".");
}

void CItemBag::SetItem(const std::string& name, const CVariant& value) {
    auto& items = Checked().items;
    // An existing name is overwritten in place and keeps its position; only a new name is
    // appended.
    for (auto& item : items) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    items.emplace_back(name, value);
}

// The reference points into the shared vector, so an appending SetItem through any handle can
// invalidate it.
const std::vector<std::pair<std::string, CVariant>>& CItemBag::Items() const {
    return Checked().items;
}

CVariant CItemBag::ItemOr(const std::string& name, const CVariant& fallback) const {
    if (!data)
        return fallback;
    for (const auto& item : data->items) {
        if (item.first == name)
            return item.second;
    }
    return fallback;
}

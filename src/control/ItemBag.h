#pragma once

#include "control/Variant.h"

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A bag of named items, handed out by the control (NewItemBag, events) and read by the chat code.
// A CItemBag is a handle: copies share the same items, and a default-made handle is null (the
// "null object" an event may carry). Items keep the order in which they were first put.
class CItemBag {
public:
    CItemBag() = default;
    static CItemBag Make(std::string kind = {});

    bool IsNull() const { return !data; }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const CItemBag& other) const { return data == other.data; }

    std::string BagKind() const;
    void SetBagKind(const std::string& kind);
    // A string-array value holding every item name in order.
    CVariant ItemNames() const;
    // Non-zero when the bag holds an item of that exact name.
    std::int32_t HasItem(const std::string& name) const;
    // Throws CDispatchException when there is no such item.
    CVariant Item(const std::string& name) const;
    void SetItem(const std::string& name, const CVariant& value);

    // Convenience for the control's own code.
    const std::vector<std::pair<std::string, CVariant>>& Items() const;
    CVariant ItemOr(const std::string& name, const CVariant& fallback = {}) const;

private:
    struct Data {
        std::string kind;
        std::vector<std::pair<std::string, CVariant>> items;
    };
    explicit CItemBag(std::shared_ptr<Data> data) : data(std::move(data)) {}
    Data& Checked() const;
    std::shared_ptr<Data> data;
};

Q_DECLARE_METATYPE(CItemBag)

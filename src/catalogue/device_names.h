#pragma once
// Device names: turning the device text of a file's metadata into a name
// that can stand as a folder name and in a file name, with the user's own
// aliases, the screenshot and WhatsApp groups recognised from file names
// and the default device of the source folder; and saying where the name
// came from.
//
// Stateless functions; a DeviceAliases value is a plain value that each
// scan gets its own copy of.

#include "vocabulary/vocabulary.h"

#include <QString>
#include <utility>
#include <vector>

namespace arkistomo {

/// Any text made safe as one folder or file name component: characters
/// that Windows forbids in names and control characters become spaces,
/// white space is trimmed and collapsed, and the result is at most 100
/// characters (code points) and never ends with a dot or a space, which
/// Windows would silently drop. An empty result gives the fallback.
QString clean_folder_component(const QString& value, const QString& fallback = UNKNOWN_DEVICE);

/// A raw device text as a readable device name: a few technical model names
/// map to their marketing names, any other text comes back folder-safe with
/// its letter case kept. Gives "" when nothing folder-safe is left.
QString normalize_device_name(const QString& raw);

/// A device name and where it came from (one of the device-source texts).
struct DeviceName {
    QString device_name;
    QString device_source;

    bool operator==(const DeviceName&) const = default;
};

/// The device group recognised from the file's base name: screenshots give
/// ("Kuvakaappaukset", "Tiedostonimi"), WhatsApp files ("WhatsApp",
/// "Tiedostonimi"); any other name gives two empty texts.
DeviceName device_from_filename(const QString& path);

/// The key under which an alias of a raw device text is kept: the text
/// made folder-safe (no fallback) and fully case-folded. Empty when nothing
/// folder-safe is left.
QString device_alias_key(const QString& raw);

/// The user's device aliases: alias key (see device_alias_key) to the
/// folder name the user chose, in insertion order, which is the order the
/// settings file writes them back in.
class DeviceAliases {
public:
    using Entry = std::pair<QString, QString>;

    DeviceAliases() = default;
    DeviceAliases(std::initializer_list<Entry> entries);

    /// Gives the key its name; a key already present keeps its place.
    void set(const QString& key, const QString& name);
    /// False when the key was not there.
    bool remove(const QString& key);
    /// The name of the key, or nullptr.
    const QString* find(const QString& key) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    /// Equal when they hold the same keys with the same names, in any order.
    bool operator==(const DeviceAliases& other) const;

private:
    std::vector<Entry> entries_;
};

/// The device of one file, the first rule that applies winning: the user's
/// alias of the metadata text, the metadata text itself, the file name, the
/// default device of the source folder, and finally the unknown device.
DeviceName resolve_device_name(const QString& raw, const QString& path,
                               const QString& default_device, const DeviceAliases& aliases);

}  // namespace arkistomo

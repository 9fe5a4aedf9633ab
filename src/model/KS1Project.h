#pragma once
#include "model/ButtonConfig.h"
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace kestrune {

// When and by whom an export file was made.
struct KS1Metadata {
    QString createdAt; // ISO 8601 UTC, whole seconds, "Z"
    QString author;    // login name
    QString description;
    bool operator==(const KS1Metadata&) const = default;
};

// The export file of one BANK (".ks1") or of all BANKs (".ks5"): the PADs with
// every file they depend on, so the file can be carried to another computer.
struct KS1Project {
    using StringMap = std::map<QString, QString>;

    QString version;
    std::optional<KS1Metadata> metadata;
    std::optional<StringMap> settings;
    QList<ButtonConfig> pads;
    std::optional<StringMap> icons;      // relative icon path -> Base64 of the file
    std::optional<StringMap> workspaces; // layout file name -> its text
    std::optional<std::vector<StringMap>> sliders;
    std::optional<std::vector<StringMap>> knobs;

    // Strict reading: a wrong JSON type anywhere, a missing "version" or
    // "pads", or an unreadable PAD refuses the whole file (*error says why).
    static std::optional<KS1Project> fromJson(const json::ordered_json& doc, QString* error = nullptr);
    static std::optional<KS1Project> fromJsonBytes(const QByteArray& bytes, QString* error = nullptr);

    // Empty maps are left out; sliders and knobs are always written.
    json::ordered_json toJson() const;
    // Pretty-printed, every '/' inside strings escaped as "\/".
    QByteArray toJsonBytes() const;
};

} // namespace kestrune

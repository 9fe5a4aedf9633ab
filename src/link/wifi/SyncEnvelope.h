#pragma once
#include "model/JsonCoding.h"

#include <QString>

namespace kestrune {

// What a remote receives of "config.json": the file's object with the
// host's address added and every PAD's action reduced to what the remote
// needs to draw it. Local paths and web addresses never leave the computer;
// a press is always carried out from the host's own copy.
struct SyncEnvelope {
    // The reduced form of one action address: host-action and widget
    // addresses whole, other "sys://" addresses without their query, web
    // addresses "url", paths "file", anything else "app", blank "".
    static QString reducedAddress(const QString& address);

    // Reduces one PAD object in place. The action comes from the first of
    // "actionURL", "actionUrl", "url", "targetUrl" that holds a string and
    // goes out under "actionURL" alone; with none, the PAD goes out as it
    // is. A "targetApp" path goes out as its name.
    static void reducePad(json::ordered_json& pad);

    // Reduces the PAD array in place: the array the cache reads ("pads"
    // when the key is there, else "buttons"), every object in it reduced
    // and every entry that is no object dropped; an array of PADs under the
    // other key, or a PAD value that is no array, does not go out at all.
    static void reducePads(json::ordered_json& envelope);

    // The run's base: the file's object with "type" "sync", "updatedAt",
    // "hostIP" and "hostPort" set.
    static void stamp(json::ordered_json& object, const QString& updatedAt, const QString& hostIP, int hostPort);

    // One target's envelope from the run's base, as compact JSON bytes.
    static QByteArray encodeFor(const json::ordered_json& base);
};

} // namespace kestrune

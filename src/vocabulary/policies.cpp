/*
 * Each option's key and label table is a function-local static that is built on its first call and
 * returned by reference, so a caller may keep the reference. The lookups walk a table in order and
 * compare exact strings. Hints come from separate tables that are searched by key only. Two pairs
 * of options share a key string (sha256, date_device), so a key has a meaning only together with
 * its table.
 */
#include "vocabulary/policies.h"

namespace arkistomo {

const LabelMap& VERIFY_LABELS() {
    // The order of the entries here is the order in which make_combo adds the items.
    static const LabelMap map = {
        {VERIFY_SIZE_MTIME, QStringLiteral("Tiedostokoko ja muokkausaika (suositus)")},
        {VERIFY_SHA256, QStringLiteral("SHA-256-tarkistussumma (tarkin, hitaampi)")}};
    return map;
}

const LabelMap& RENAME_LABELS() {
    static const LabelMap map = {
        {RENAME_ORIGINAL, QStringLiteral("Säilytä alkuperäinen tiedostonimi (suositus)")},
        {RENAME_DATE, QStringLiteral("Lisää alkuun kuvauspäivä: 2026-06-23_alkuperäinen")},
        {RENAME_DATE_DEVICE,
         QStringLiteral("Lisää päivä ja laite: 2026-06-23_Sony-a6700_alkuperäinen")}};
    return map;
}

const LabelMap& FALLBACK_LABELS() {
    static const LabelMap map = {
        {FALLBACK_FILE_DATE, QStringLiteral("Käytä tiedoston muokkauspäivää")},
        {FALLBACK_UNCERTAIN, QStringLiteral("Siirrä kansioon Päivämäärä epävarma")},
        {FALLBACK_SKIP, QStringLiteral("Ohita tiedosto ja lisää raporttiin")}};
    return map;
}

const LabelMap& DUPLICATE_LABELS() {
    static const LabelMap map = {
        {DUPLICATE_RENAME, QStringLiteral("Säilytä molemmat (lisää numero nimeen)")},
        {DUPLICATE_SIZE, QStringLiteral("Ohita samanniminen ja saman kokoinen")},
        {DUPLICATE_SHA256, QStringLiteral("Ohita vain täysin identtinen samanniminen (SHA-256)")}};
    return map;
}

const LabelMap& STRUCTURE_LABELS() {
    static const LabelMap map = {
        {STRUCTURE_MONTH, QStringLiteral("Vuosi\\Kuukausi (esim. 2026\\06)")},
        {STRUCTURE_DAY, QStringLiteral("Vuosi\\Kuukausi\\Päivä (esim. 2026\\06\\23)")}};
    return map;
}

const LabelMap& MONTH_FORMAT_LABELS() {
    static const LabelMap map = {{MONTH_FORMAT_NUMBER, QStringLiteral("06")},
                                 {MONTH_FORMAT_NUMBER_NAME, QStringLiteral("06 Kesäkuu (suositus)")},
                                 {MONTH_FORMAT_NAME, QStringLiteral("Kesäkuu")}};
    return map;
}

const LabelMap& DEVICE_GROUP_LABELS() {
    static const LabelMap map = {{DEVICE_GROUP_NONE, QStringLiteral("Ei laitejakoa")},
                                 {DEVICE_GROUP_DATE_DEVICE, QStringLiteral("Vuosi\\Kuukausi\\Laite")},
                                 {DEVICE_GROUP_DEVICE_DATE, QStringLiteral("Laite\\Vuosi\\Kuukausi")}};
    return map;
}

const LabelMap& MODE_LABELS() {
    static const LabelMap map = {{MODE_COPY, QStringLiteral("Kopioi turvallisesti (suositus)")},
                                 {MODE_MOVE, QStringLiteral("Siirrä alkuperäiset")}};
    return map;
}

// Linear scan in which the first match wins. A text that matches no label, such as a stale or
// edited combo text, gives default_key without any error.
QString key_for_label(const LabelMap& labels, const QString& label, const QString& default_key) {
    for (const auto& [key, text] : labels)
        if (text == label) return key;
    return default_key;
}

// Two passes: the exact key first, then default_key. The result is empty only when neither is in
// the table. For example, key "x" with default DEVICE_GROUP_NONE in DEVICE_GROUP_LABELS gives the
// label of DEVICE_GROUP_NONE.
QString label_for_key(const LabelMap& labels, const QString& key, const QString& default_key) {
    for (const auto& [k, text] : labels)
        if (k == key) return text;
    for (const auto& [k, text] : labels)
        if (k == default_key) return text;
    return QString();
}

// Case-sensitive exact match: "SHA256" is not a key of VERIFY_LABELS, while "sha256" is.
bool is_policy_key(const LabelMap& labels, const QString& key) {
    for (const auto& entry : labels)
        if (entry.first == key) return true;
    return false;
}

namespace {

// Unlike label_for_key, there is no fallback: an unknown key gives an empty string, and no hint is
// shown.
QString hint_for(const LabelMap& hints, const QString& key) {
    for (const auto& [k, text] : hints)
        if (k == key) return text;
    return QString();
}

}  // namespace

// Takes a key, not a label: passing the combo's label text finds nothing and gives an empty hint.
QString fallback_hint(const QString& key) {
    static const LabelMap hints = {
        {FALLBACK_FILE_DATE, QStringLiteral("Voi sijoittaa vanhan tiedoston väärään aikaan, jos sitä on kopioitu myöhemmin.")},
        {FALLBACK_UNCERTAIN, QStringLiteral("Turvallinen oletus: tiedosto säilyy, mutta sitä ei arvata väärään kuukauteen.")},
        {FALLBACK_SKIP, QStringLiteral("Tiedosto ei siirry tai kopioidu, mutta se tallennetaan raporttiin.")}};
    return hint_for(hints, key);
}

// DUPLICATE_SHA256 and VERIFY_SHA256 are the same string, so a verify key passed here still gets
// the duplicate hint.
QString duplicate_hint(const QString& key) {
    static const LabelMap hints = {
        {DUPLICATE_RENAME, QStringLiteral("Kaikki tiedostot säilyvät; samannimiseen lisätään numero.")},
        {DUPLICATE_SIZE, QStringLiteral("Nopea, mutta sama koko ei aina tarkoita samaa tiedostoa.")},
        {DUPLICATE_SHA256, QStringLiteral("Turvallinen oletus; tarkistussumma voi olla hitaampi isoilla videoilla.")}};
    return hint_for(hints, key);
}

// DEVICE_GROUP_DATE_DEVICE equals RENAME_DATE_DEVICE as a string, so the hint returned depends on
// which function is called, not on the key alone.
QString device_grouping_hint(const QString& key) {
    static const LabelMap hints = {
        {DEVICE_GROUP_NONE, QStringLiteral("Laitetietoa näytetään esikatselussa, mutta sitä ei lisätä kansioihin.")},
        {DEVICE_GROUP_DATE_DEVICE, QStringLiteral("Esim. 2026\\06 Kesäkuu\\Sony a6700.")},
        {DEVICE_GROUP_DEVICE_DATE, QStringLiteral("Esim. Sony a6700\\2026\\06 Kesäkuu.")}};
    return hint_for(hints, key);
}

// Any key outside the three rename keys, including an empty one, gives an empty hint.
QString rename_hint(const QString& key) {
    static const LabelMap hints = {
        {RENAME_ORIGINAL, QStringLiteral("Turvallisin oletus: alkuperäinen nimi säilyy.")},
        {RENAME_DATE, QStringLiteral("Päivä lisätään vain, jos ohjelma tuntee päiväyksen.")},
        {RENAME_DATE_DEVICE, QStringLiteral("Helpottaa hakua, mutta muuttaa kohdetiedoston nimeä.")}};
    return hint_for(hints, key);
}

// Only the two verify keys have hints; any other key gives an empty string.
QString verify_hint(const QString& key) {
    static const LabelMap hints = {
        {VERIFY_SIZE_MTIME, QStringLiteral("Nopea suositus. Siirtotilassa alkuperäinen poistetaan vasta varmennuksen jälkeen.")},
        {VERIFY_SHA256, QStringLiteral("Tarkin tarkistus; voi olla hidas isoilla videoilla.")}};
    return hint_for(hints, key);
}

}  // namespace arkistomo

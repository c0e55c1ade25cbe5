/*
 * Turns the asset's JSON text into an ordered row table, answers lookups by key, and converts a
 * row's text to a switch or a number. Parse fills a local table and moves it out only once the
 * whole text has passed, so a caller gets all the rows or none. GetData filters by system while
 * HasKey does not, so a key can be present and still have no usable row. The converters report no
 * errors: text they cannot read becomes false or zero.
 */
#include "ads/ActDataAsset.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/StringUtil.h"

namespace ads {

namespace {

bool RowIsForThisSystem(const Data& row) {
    return row.DeviceType() == DEVICE_TYPE::ANDROID || row.DeviceType() == DEVICE_TYPE::ALL;
}

// A plain decimal number: sign, digits, one point, an exponent. No hexadecimal, infinity or
// not-a-number forms, which strtod would otherwise accept.
bool LooksDecimal(std::string_view t) {
    // Only the characters are checked, not their order: "1-2" passes and is left to ParseDouble,
    // while "0x10" stops at the x and "-." fails for want of a digit.
    bool digit = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E' && c != ' ' &&
                   c != '\t') {
            return false;
        }
    }
    return digit;
}

// An absent field takes the fallback and succeeds; a present one must match a name exactly, case
// included, or equal an enumerator's number.
template <class E>
bool ReadEnum(const nlohmann::json& row, const char* field, E fallback, E& out,
              std::string& error) {
    out = fallback;
    auto it = row.find(field);
    if (it == row.end()) return true;
    if (it->is_string()) {
        for (auto& [value, name] : EnumNames(E{}))
            if (it->template get<std::string>() == name) {
                out = value;
                return true;
            }
    } else if (it->is_number_integer()) {
        int n = it->template get<int>();
        for (auto& [value, name] : EnumNames(E{}))
            if (static_cast<int>(value) == n) {
                out = value;
                return true;
            }
    }
    error = std::string("\"") + field + "\" is not one of its names: " + it->dump();
    return false;
}

}  // namespace

bool ActDataAsset::HasKey(std::string_view key) const {
    for (const Data& row : datas)
        if (row.Key() == key) return true;
    return false;
}

const Data* ActDataAsset::GetData(std::string_view key) const {
    for (const Data& row : datas)
        if (row.Key() == key && RowIsForThisSystem(row)) return &row;
    return nullptr;
}

Data* ActDataAsset::GetData(std::string_view key) {
    return const_cast<Data*>(static_cast<const ActDataAsset*>(this)->GetData(key));
}

bool ActDataAsset::ConvertBool(std::string_view value) {
    return platform::ToLower(value) == "true";
}

std::int32_t ActDataAsset::ConvertInt(std::string_view value) {
    return platform::ParseInt(value).value_or(0);
}

float ActDataAsset::ConvertFloat(std::string_view value) {
    if (!LooksDecimal(value)) return 0.0f;
    auto v = platform::ParseDouble(value);
    if (!v) return 0.0f;
    // A double can hold values a float cannot: "1e39" is finite in v but infinite in f, so it
    // gives 0.
    float f = static_cast<float>(*v);
    return std::isfinite(f) ? f : 0.0f;
}

bool ActDataAsset::Parse(std::string_view text, ActDataAsset& out, std::string& error) {
    // Cleared first so that each early return below leaves an empty table, not the caller's old
    // rows.
    out = ActDataAsset{};
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    ActDataAsset asset;
    if (auto it = doc.find("isconect"); it != doc.end()) {
        if (!it->is_boolean()) {
            error = "\"isconect\" is not true or false";
            return false;
        }
        asset.isconect = it->get<bool>();
    }
    auto rows = doc.find("datas");
    if (rows == doc.end() || !rows->is_array()) {
        error = "\"datas\" is missing or not a list";
        return false;
    }
    for (size_t i = 0; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        std::string where = "row " + std::to_string(i) + ": ";
        if (!row.is_object()) {
            error = where + "not an object";
            return false;
        }
        auto key = row.find("key");
        auto value = row.find("value");
        if (key == row.end() || !key->is_string() || value == row.end() || !value->is_string()) {
            error = where + "\"key\" and \"value\" must be texts";
            return false;
        }
        DEVICE_TYPE device{};
        LOAD_TYPE load{};
        DATA_TYPE data{};
        std::string why;
        // The chain stops at the first bad field, so the message in why is about that field.
        if (!ReadEnum(row, "devicetype", DEVICE_TYPE::ALL, device, why) ||
            !ReadEnum(row, "loadtype", LOAD_TYPE::ON, load, why) ||
            !ReadEnum(row, "datatype", DATA_TYPE::APPLI, data, why)) {
            error = where + why;
            return false;
        }
        bool isdelete = false;
        if (auto d = row.find("isdelete"); d != row.end()) {
            if (!d->is_boolean()) {
                error = where + "\"isdelete\" is not true or false";
                return false;
            }
            isdelete = d->get<bool>();
        }
        // Repeated keys are kept as separate rows; GetData then takes the first one meant for this
        // system.
        asset.datas.emplace_back(key->get<std::string>(), value->get<std::string>(), device, load,
                                 data, isdelete);
    }
    out = std::move(asset);
    return true;
}

}  // namespace ads

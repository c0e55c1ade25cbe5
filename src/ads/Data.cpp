/*
 * Supplies the name tables of the settings row enumerations. The argument's value is ignored; its
 * type alone picks the overload. The spans view constants with static storage, so they stay valid
 * for the whole run.
 */
#include "ads/Data.h"

#include <array>

namespace ads {

namespace {
// The count is written out, so a new member needs a larger count as well as its pair.
constexpr std::array<std::pair<DEVICE_TYPE, const char*>, 3> DEVICE_NAMES{
    {{DEVICE_TYPE::ALL, "ALL"}, {DEVICE_TYPE::ANDROID, "ANDROID"}, {DEVICE_TYPE::IOS, "IOS"}}};
constexpr std::array<std::pair<LOAD_TYPE, const char*>, 2> LOAD_NAMES{
    {{LOAD_TYPE::ON, "ON"}, {LOAD_TYPE::OFF, "OFF"}}};
constexpr std::array<std::pair<DATA_TYPE, const char*>, 2> DATA_NAMES{
    {{DATA_TYPE::APPLI, "APPLI"}, {DATA_TYPE::GAME, "GAME"}}};
}  // namespace

std::span<const std::pair<DEVICE_TYPE, const char*>> EnumNames(DEVICE_TYPE) {
    return DEVICE_NAMES;
}
std::span<const std::pair<LOAD_TYPE, const char*>> EnumNames(LOAD_TYPE) {
    return LOAD_NAMES;
}
std::span<const std::pair<DATA_TYPE, const char*>> EnumNames(DATA_TYPE) {
    return DATA_NAMES;
}

}  // namespace ads

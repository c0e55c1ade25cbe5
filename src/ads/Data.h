// One row of the ad settings table: a named value held as text, with the system it is for,
// whether the remote settings download may overwrite it and which branch of the settings XML
// holds it.
#pragma once

#include <span>
#include <string>
#include <utility>

namespace ads {

enum class DEVICE_TYPE { ALL = 0, ANDROID = 1, IOS = 2 };
enum class LOAD_TYPE { ON = 0, OFF = 1 };
enum class DATA_TYPE { APPLI = 0, GAME = 1 };

// Member names as the asset file writes them.
std::span<const std::pair<DEVICE_TYPE, const char*>> EnumNames(DEVICE_TYPE);
std::span<const std::pair<LOAD_TYPE, const char*>> EnumNames(LOAD_TYPE);
std::span<const std::pair<DATA_TYPE, const char*>> EnumNames(DATA_TYPE);

class Data {
public:
    Data() = default;
    Data(std::string _key, std::string _value, DEVICE_TYPE _devicetype = DEVICE_TYPE::ALL,
         LOAD_TYPE _loadtype = LOAD_TYPE::ON, DATA_TYPE _datatype = DATA_TYPE::APPLI,
         bool _isdelete = false)
        : key(std::move(_key)),
          value(std::move(_value)),
          devicetype(_devicetype),
          loadtype(_loadtype),
          isdelete(_isdelete),
          datatype(_datatype) {}

    // "None" marks a row the settings download skips.
    const std::string& Key() const { return key; }
    const std::string& Value() const { return value; }
    DEVICE_TYPE DeviceType() const { return devicetype; }
    LOAD_TYPE LoadType() const { return loadtype; }
    DATA_TYPE DataType() const { return datatype; }
    bool IsDelete() const { return isdelete; }
    void SetValue(std::string newvalue) { value = std::move(newvalue); }

private:
    std::string key;
    std::string value;
    DEVICE_TYPE devicetype = DEVICE_TYPE::ALL;
    LOAD_TYPE loadtype = LOAD_TYPE::ON;
    bool isdelete = false;
    DATA_TYPE datatype = DATA_TYPE::APPLI;
};

}  // namespace ads

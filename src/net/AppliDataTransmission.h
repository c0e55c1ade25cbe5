// The counter report: one GET of URL + "?mode=...&key=...&count=1" (daily login, clear or play
// count per stage, item purchase) to an address set in the scene. A persistent singleton.
#pragma once

#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace net {

class AppliDataTransmission : public platform::Singleton<AppliDataTransmission> {
    ESCAPE_COMPONENT(AppliDataTransmission)
public:
    enum class DataType {
        日別ログインカウント = 0,      // daily login count
        ステージ別クリアカウント = 1,  // clear count per stage
        ステージ別プレイカウント = 2,  // play count per stage
        武器所持ユーザーカウント = 3,  // count of users owning an item bought in the shop
    };
    enum class TransmissionType { する = 0, しない = 1 };

    // The session keys the report reads its key from.
    static constexpr const char* PLAY_STAGE_KEY = "プレイステージ";
    static constexpr const char* WEAPON_KEY = "武器購入";

    std::string URL;       // scene: base address of the report
    std::string data_url;  // the last full address built
    std::string header1;

    static inline DataType データの種類 = DataType::日別ログインカウント;
    static inline TransmissionType データ送信 = TransmissionType::する;

    // Reports one counter of `type`; nothing is sent when `transmission` is false.
    static void DataTransmission(DataType type, bool transmission);
    // The query for a type: "?mode=" + mode + "&key=" + key + "&count=1" (key percent-encoded).
    static std::string Query(DataType type);

    void Awake() override;
    platform::Routine DataCreate();
};

}  // namespace net

// The hint-text loader of a stage scene: reads hint files from the packed-files folder
// ("hint/" + name + ".txt") through the web client, splits them into keyed entries and answers
// lookups by key word and stage number ("hint" + "_" + two digits).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Reflection.h"
#include "platform/Routine.h"

namespace net {

class HintTextDL : public platform::Component {
    ESCAPE_COMPONENT(HintTextDL)
public:
    std::vector<std::string> splittags;      // scene
    std::map<std::string, std::string> datas;
    int stageid = 0;

    // Sets stageid and loads the named files in order; the caller waits for the routine.
    virtual platform::Routine Init(int _stageid, std::vector<std::string> paths);
    platform::Routine TextDL(std::vector<std::string> paths);
    std::string GetData(const std::string& subkey) const;
    std::string GetData(const std::string& subkey, int subindex) const;
    virtual void DataDeserialize(const std::string& dldata);
    void DataDebugLog() const;
};

}  // namespace net

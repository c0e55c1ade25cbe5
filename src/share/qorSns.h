// Two plain link buttons to the maker's social pages.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace share {

class qorSns : public platform::Component {
    ESCAPE_COMPONENT(qorSns)
public:
    void twitter_open();
    void line_open();
};

}  // namespace share

# Includes itself under twelve spellings of its path: the include check compares spellings,
# so every order of them is included again (12! times).
node Leaf { }
include "fragments/loop.frag"
include "fragments//loop.frag"
include "fragments///loop.frag"
include "fragments////loop.frag"
include "fragments/////loop.frag"
include "fragments//////loop.frag"
include "fragments///////loop.frag"
include "fragments////////loop.frag"
include "fragments/////////loop.frag"
include "fragments//////////loop.frag"
include "fragments///////////loop.frag"
include "fragments////////////loop.frag"

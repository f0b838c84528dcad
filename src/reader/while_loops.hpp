// WhileLoops: the while loops a reader's user is decoding the bodies of,
// as the jump classification asks about them.
//
// The classification of a '+' jump by what lies at its target cannot tell a
// while loop that is the last statement of a do/while body from the
// do/while itself: a break out of such a while loop would look like the
// do/while's continue. So before it delivers a continue or a break it asks
// whether the target is the start (the condition) or the end of a while
// loop being decoded; if it is, the jump is delivered as the plain jump it
// is (43, its target unread), and the user writes it as that loop's
// continue or break, the way it writes every jump to a while loop's ends.
#pragma once

#include <cstdint>

namespace kovrin {

class WhileLoops {
public:
    // Whether `target` is the start or the end of a while loop whose body
    // is being decoded.
    virtual bool claims(std::uint16_t target) const = 0;

protected:
    ~WhileLoops() = default;
};

}  // namespace kovrin

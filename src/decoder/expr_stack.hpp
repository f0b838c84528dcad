// ExprStack: the stack of expression texts of one block.
//
// Compiled code pushes operands and combines the topmost values; the decoder
// mirrors that with texts. A text carries no precedence or type, only a flag
// telling whether it holds any operator character ("!%&*+-/<>=^|"), which is
// what decides whether it is wrapped in "( ... )" as an operand. The flag is
// kept with the text, and is known as the text is made, but for string
// literals: most of them are call arguments or statements and never
// operands, so their texts are searched only when they are asked about,
// and so are the calls made of them.
//
// Texts grow at both ends: an operator wraps its operands and puts its own
// text between them, so each combination extends the longer operand in place
// and copies only the shorter one. Long chains of operators therefore cost
// time in proportion to their text, not to its square.
//
// An operator that finds fewer texts than it takes uses the empty text for
// each missing one: damaged code that combines more values than it pushed
// still produces text.
//
// The stacks of a function's nested blocks are kept in one store, each
// block's stack standing on top of the one of the block around it. The
// operators combine their operands where they stand, and a text that is
// taken off stays in the store for the next push to reuse its storage, so
// building an expression seldom allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/copy_bytes.hpp"
#include "support/text_buffer.hpp"

namespace kovrin {

// The argument marker pushed by opcode 48; calls take their arguments back
// to it.
inline constexpr std::string_view kArgsMarker = "*FUNCSTART*";

// True when `text` holds one of the operator characters.
bool hasOperatorChar(std::string_view text);

// Whether a text holds an operator character: known, or to be found in the
// text when it is asked. The order is the one in which a call's flag
// follows from those of its arguments: the largest of them.
enum class Compound : std::uint8_t { No, AsText, Yes };

class ExprText {
public:
    std::string_view view() const {
        return std::string_view(buffer_.data() + start_, buffer_.size() - start_);
    }
    std::size_t size() const { return buffer_.size() - start_; }
    // Appends the text to `out`, another text's storage.
    void appendTo(TextBuffer& out) const { out.append(view()); }
    // Appends the text to a function's body text, which is large: most
    // texts are short enough to be copied in one step of 16 bytes from
    // their storage.
    void appendToBody(TextBuffer& out) const {
        const std::size_t n = size();
        if (n <= 16 && buffer_.storageFrom(start_) >= 16) {
            out.appendShort(buffer_.data() + start_, n);
        } else {
            out.append(view());
        }
    }
    // Copies the text to `to`, which has room for 16 bytes more than it.
    void copyTo(char* to) const {
        const std::size_t n = size();
        if (n <= 16 && buffer_.storageFrom(start_) >= 16) {
            std::memcpy(to, buffer_.data() + start_, 16);
        } else {
            copyBytes(to, buffer_.data() + start_, n);
        }
    }
    // Whether the text holds an operator character; found in the text the
    // first time it is asked, when that is how it is known.
    bool compound() {
        if (compound_ == Compound::AsText) compound_ = hasOperatorChar(view()) ? Compound::Yes : Compound::No;
        return compound_ == Compound::Yes;
    }
    Compound compoundState() const { return compound_; }
    bool isMarker() const { return marker_; }
    void setCompound(bool compound) { compound_ = compound ? Compound::Yes : Compound::No; }
    void setCompound(Compound compound) { compound_ = compound; }
    // Makes this the result of an operator: compound, and no longer the
    // argument marker even when it was built on the marker's text.
    void setOperatorResult() {
        compound_ = Compound::Yes;
        marker_ = false;
    }

    // Makes this the empty text, without flags, keeping its storage.
    void reset() {
        buffer_.clear();
        start_ = 0;
        compound_ = Compound::No;
        marker_ = false;
    }
    // As reset(), with room in front of the text where its storage has it
    // to spare: a slot that held a long text before keeps kFrontRoom
    // characters in front, so that an operator or a call that puts its
    // pieces in front of this text finds room there and does not move it.
    // Texts that are extended in front (a shorter left operand, a prefix
    // operator, an assignment to a longer value) made the storage move
    // its text up 35,000 times on sixteen 64 KB compiler-shaped scripts.
    // A slot still in its own 16 bytes keeps them all for the text: a
    // stack may hold hundreds of thousands of short texts.
    static constexpr std::size_t kFrontRoom = 16;
    void resetWithFrontRoom() {
        const bool roomy = buffer_.storageFrom(0) >= 4 * kFrontRoom;
        buffer_.truncate(roomy ? kFrontRoom : 0);
        start_ = roomy ? kFrontRoom : 0;
        compound_ = Compound::No;
        marker_ = false;
    }
    // The text's characters after reset() or resetWithFrontRoom(), to be
    // appended to directly (behind the room in front, if any).
    TextBuffer& storage() { return buffer_; }
    // Makes this the argument marker.
    void makeMarker() {
        buffer_.assign(kArgsMarker);
        start_ = 0;
        compound_ = Compound::Yes;  // it holds '*'
        marker_ = true;
    }

    // Exchanges texts and storage with `other`.
    void swap(ExprText& other) noexcept {
        buffer_.swap(other.buffer_);
        std::swap(start_, other.start_);
        std::swap(compound_, other.compound_);
        std::swap(marker_, other.marker_);
    }

    void append(std::string_view text) { buffer_.append(text); }
    void prepend(std::string_view text) {
        if (text.size() > start_) return prependGrowing(text);
        start_ -= text.size();
        if (!text.empty()) std::memcpy(buffer_.data() + start_, text.data(), text.size());
    }
    // Room for `n` characters in front of the text, which then begins there;
    // their contents are left to the caller.
    char* frontRoom(std::size_t n) {
        if (n > start_) growFront(n);
        start_ -= n;
        return buffer_.data() + start_;
    }
    // The text as an operand: wrapped in "( " and " )" when compound.
    void wrapIfCompound() {
        if (compound()) wrap();
    }

private:
    void prependGrowing(std::string_view text);
    void growFront(std::size_t n);
    void wrap();

    // A text is mostly a name or a number, short enough to be held in the
    // object itself: a call can have hundreds of thousands of arguments.
    TextBuffer buffer_;       // the text is buffer_[start_ ...]
    std::size_t start_ = 0;  // room in front of the text for prepending
    Compound compound_ = Compound::No;
    bool marker_ = false;
};

// The texts of all the expression stacks of one function. Slots from `top`
// on hold no text of any stack; they keep their storage for reuse.
struct ExprStore {
    std::vector<ExprText> slots;
    std::size_t made = 0;  // slots.size(), kept so that a push needs no division
    std::size_t top = 0;
};

// The stack of one block: the store's texts from the top it found when it
// was made. It gives them up when it goes.
class ExprStack {
public:
    explicit ExprStack(ExprStore& store) : store_(store), base_(store.top) {}
    ~ExprStack() { store_.top = base_; }
    ExprStack(const ExprStack&) = delete;
    ExprStack& operator=(const ExprStack&) = delete;

    // A new empty text on top. Texts taken from fromTop() before are no
    // longer valid after a push.
    ExprText& push() {
        if (store_.top == store_.made) grow();
        ExprText& text = store_.slots[store_.top++];
        text.resetWithFrontRoom();
        return text;
    }
    // A new text on top, compound when it holds an operator character.
    void pushPlain(std::string_view text) { pushText(text, hasOperatorChar(text)); }
    // A new text on top whose compound flag is known.
    void pushText(std::string_view text, bool compound) {
        ExprText& slot = push();
        slot.storage().append(text);
        slot.setCompound(compound);
    }

    bool isEmpty() const { return store_.top == base_; }
    std::size_t size() const { return store_.top - base_; }
    // The text `i` places below the top (0: the top); `i` < size().
    ExprText& fromTop(std::size_t i) { return store_.slots[store_.top - 1 - i]; }
    // Takes `n` <= size() texts off the top.
    void drop(std::size_t n) { store_.top -= n; }
    // The top text takes the place of the `n` texts below it.
    void fold(std::size_t n) {
        if (n == 0) return;
        fromTop(0).swap(fromTop(n));
        drop(n);
    }
    void clear() { store_.top = base_; }
    // Puts empty texts below the present ones until there are `n`: the
    // operands a pop of an empty stack would have given.
    void ensure(std::size_t n) {
        if (size() < n) [[unlikely]] fillBelow(n);
    }

private:
    void grow();
    void fillBelow(std::size_t n);

    ExprStore& store_;
    std::size_t base_;
};

}  // namespace kovrin

/*
 * Turns the parser's events into one call of Reached per value, with a stack of frames telling
 * where that value lies. A plain value passes through Value, an object or list through Enter and
 * later Leave. Both paths end in Next, which moves the enclosing list on. Member and Pointer read
 * the same stack, so they name the right place while Reached runs.
 */
#include "core/JSONWalk.h"

namespace {

// A member's name as a step of a JSON pointer: "~" and "/" escaped, so that no two places meet.
std::string PointerStep(const std::string& key)
{
    // One pass over the name, so an added "~" is not escaped again: "a/b~c" gives "a~1b~0c".
    std::string step;
    for (const char c : key)
        step += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return step;
}

} // namespace

bool JSONWalk::null()
{
    return Value(Kind::Other, 0, std::string());
}

bool JSONWalk::boolean(bool)
{
    return Value(Kind::Other, 0, std::string());
}

bool JSONWalk::number_integer(number_integer_t value)
{
    // The double may round above 2^53; the text keeps each digit.
    return Value(Kind::Whole, double(value), std::to_string(value));
}

bool JSONWalk::number_unsigned(number_unsigned_t value)
{
    return Value(Kind::Whole, double(value), std::to_string(value));
}

bool JSONWalk::number_float(number_float_t value, const string_t& text)
{
    return Value(Kind::Fraction, value, text);
}

bool JSONWalk::string(string_t& value)
{
    return Value(Kind::Text, 0, value);
}

bool JSONWalk::binary(binary_t&)
{
    return Value(Kind::Other, 0, std::string());
}

bool JSONWalk::start_object(std::size_t)
{
    return Enter(false);
}

bool JSONWalk::key(string_t& name)
{
    m_frames.back().key = name;
    return true;
}

bool JSONWalk::end_object()
{
    return Leave();
}

bool JSONWalk::start_array(std::size_t)
{
    return Enter(true);
}

bool JSONWalk::end_array()
{
    return Leave();
}

bool JSONWalk::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
{
    return false;
}

std::string JSONWalk::Member() const
{
    // Innermost first, skipping lists: in {"A":[[1]]} the 1 belongs to "A".
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        if (!frame->list)
            return frame->key;
    }
    return std::string();
}

std::string JSONWalk::Pointer() const
{
    std::string pointer;
    for (const Frame& frame : m_frames) {
        pointer += '/';
        pointer += frame.list ? std::to_string(frame.index) : PointerStep(frame.key);
    }
    return pointer;
}

bool JSONWalk::Value(Kind kind, double number, const std::string& text)
{
    // Reached comes before Next, or the first element would be told as number 1.
    const bool more = Reached(kind, number, text);
    Next();
    return more;
}

bool JSONWalk::Enter(bool list)
{
    if (!Reached(Kind::Group, 0, std::string()))
        return false;
    m_frames.push_back(Frame{list, std::string(), 0});
    return true;
}

bool JSONWalk::Leave()
{
    // The pop comes first, so that Next counts in the list around the closed one.
    m_frames.pop_back();
    Next();
    return true;
}

void JSONWalk::Next()
{
    if (!m_frames.empty() && m_frames.back().list)
        ++m_frames.back().index;
}

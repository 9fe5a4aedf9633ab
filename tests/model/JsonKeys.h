#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kestrune::test {

// The keys of an object in the order they are written.
inline std::vector<std::string> keys(const nlohmann::ordered_json& o)
{
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.push_back(it.key());
    return out;
}

} // namespace kestrune::test

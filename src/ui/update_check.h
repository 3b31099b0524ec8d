#pragma once
// The update check: one HTTPS GET of a small JSON document naming the
// newest version. The program's only network access, started by the user.

#include <QString>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>

namespace arkistomo {

/// What the check found: the document, or an empty one and the masked
/// description of why it could not be read.
struct UpdateDone {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    QString error;
};

/// The first three runs of digits of a version text, padded with zeros:
/// "2.0.10" gives 2, 0, 10; "2.1" gives 2, 1, 0; "beta" gives 0, 0, 0.
std::array<long long, 3> semver(const QString& value);

/// Fetches and parses the document, waiting for the answer; for a
/// background thread. Connecting and every read may take 6 seconds at most;
/// redirects are followed, but never from HTTPS to plain HTTP.
UpdateDone fetch_update_document(const QString& url);

/// True for an http or https address, the only kind the program opens.
bool is_web_address(const QString& url);

}  // namespace arkistomo

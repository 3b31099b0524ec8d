#pragma once
// The checks made on the chosen source and destination before a scan, a
// sort run, a conflict check or an undo starts. Some faults stop the
// operation; others only ask the user to confirm, once per folder pair for
// as long as the program runs.

#include <QString>
#include <optional>
#include <set>

namespace arkistomo {

/// How the checks speak to the user: the window shows message boxes, the
/// command line prints and reads the terminal.
class ValidationPrompts {
public:
    virtual ~ValidationPrompts() = default;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    /// A yes/no question; true for yes.
    virtual bool ask(const QString& text) = 0;
};

struct FolderPair {
    QString source;
    QString destination;
};

/// Runs every check in order. Gives the two folders with a leading "~"
/// expanded (otherwise as typed), or nothing when the operation must not
/// start; in that case exactly one message was shown or a question was
/// answered no. `warned_safety` holds the confirmations given so far.
std::optional<FolderPair> validate_folders(const QString& source_text,
                                           const QString& destination_text,
                                           std::set<QString>& warned_safety,
                                           ValidationPrompts& prompts);

/// The warnings about the destination's drive and synchronisation, in order.
QStringList destination_warnings(const QString& destination);

}  // namespace arkistomo

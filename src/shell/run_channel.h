#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <string>

namespace sablorin {

// Runs of the program with the same settings meet at a local socket: the first one listens,
// and a later one hands it its book and ends, so that one window reads and stores the places.
class RunChannel : public QObject {
 public:
  /** Listens at `path`, unless a run listens there already; a socket left behind by a run
   * that ended is taken over. */
  RunChannel(const QString& path, std::function<void(std::string)> handed_over, QObject* parent);

  bool listening() const { return server_.isListening(); }

  /** Gives `book` to the run listening at `path`; true once it said it has it. */
  static bool HandOver(const QString& path, const std::string& book);

  /** The socket of the channel named `name`, in the user's own runtime folder. */
  static QString PathOf(const std::string& name);

 private:
  void Accept();

  QLocalServer server_;
  std::function<void(std::string)> handed_over_;
};

}  // namespace sablorin

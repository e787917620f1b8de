// A page has no sockets to listen on: its OSCQuery server refuses to open, in one line,
// and so publishes nothing.
#include "KelvraOscQuery.h"

struct KelvraOscQuery::Server {};

KelvraOscQuery::KelvraOscQuery() = default;
KelvraOscQuery::~KelvraOscQuery() = default;

bool KelvraOscQuery::open(const std::string&, int, int, const std::string&, std::string& reason) {
    reason = "a page serves no OSCQuery: browsers give pages no sockets to listen on";
    return false;
}

bool KelvraOscQuery::isOpen() const {
    return false;
}

int KelvraOscQuery::getPort() const {
    return 0;
}

void KelvraOscQuery::publish(const KelvraParameters&, const std::vector<KelvraOscCommand>&) {}

/*
 * Creates, moves, destroys and renews the set of a PassTables where PassTableSet is complete;
 * Renew starts with empty tables.
 */
#include "engine/pass_tables.h"

#include "pass_table_set.h"

namespace kresmar {

PassTables::PassTables() : set_(std::make_unique<PassTableSet>()) {}
PassTables::~PassTables() = default;
PassTables::PassTables(PassTables&&) noexcept = default;
PassTables& PassTables::operator=(PassTables&&) noexcept = default;

void PassTables::Renew() { set_ = std::make_unique<PassTableSet>(); }

}  // namespace kresmar

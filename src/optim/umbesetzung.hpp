#pragma once
// The person checks of one pair of bands (under- and over-staffed) that end
// in a re-staffing proposal.

#include "db/records.hpp"
#include "frame/planparameter.hpp"

namespace staffomat {

// 1 when a proposal was written for one of the over-staffed band's persons.
int Prf_UebBsz_Pers(const Planparameter& copy, const BsmSatz& under, const BsmSatz& over,
                    ErrSatz& err);
// Prepares the candidate for the day of the under-staffed band and reads
// its target requirement; 0 when the working time of the day is missing.
int Fill_PnrBss(PnrSatz& p, BssSatz& target, const BsmSatz& under);
// 1 when the proposal was written.
int Erstelle_Umbesetzungsvorschlag(PnrSatz& p, const BssSatz& target, const BdpSatz& current);

}  // namespace staffomat

// Turns an SVG source into plain SVG: fills in ${parameters} with their filters and follows <?default?> and
// <?include?>. assets/README.md describes the notation.
#pragma once

#include "catalogue.h"

#include <unordered_map>

namespace qv::baker {

class SvgTemplates {
public:
    SvgTemplates(fs::path artFolder, fs::path pictogramFile);

    // Throws, naming the file, on an unknown parameter, filter, pictogram or include.
    std::string Expand(const std::string& file, const Params& params);

private:
    std::string ExpandFile(const std::string& file, Params scope, int depth);
    std::string RunInstruction(std::string_view instruction, Params& scope, int depth);
    std::string Substitute(std::string_view text, const Params& scope, int depth);
    std::string Evaluate(std::string_view expression, const Params& scope, int depth);
    std::string Lookup(const std::string& name, const Params& scope, int depth);
    const std::string& Source(const std::string& file);
    const std::string& Pictogram(const std::string& name);

    fs::path _artFolder;
    fs::path _pictogramFile;
    Params _palette;
    std::unordered_map<std::string, std::string> _sources;
    std::unordered_map<std::string, std::string> _pictograms;
    int _nextUid = 0;
};

}  // namespace qv::baker

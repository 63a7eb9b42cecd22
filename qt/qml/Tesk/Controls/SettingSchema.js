.pragma library

// Look-ups in the settings schema (model/settings/Schema.h) as the program hands it to the windows,
// `Program.settingSchema`: each key's default and bounds, so no page writes a bound or a default
// again. A mask parameter "mask:<shape id>:<name>" is found by its name, and a control whose range
// is not its key's names that range ("inspector:<name>").

function row(rows, key) {
    var found = rows[key]
    if (found === undefined && key.indexOf("mask:") === 0)
        found = rows["mask:" + key.substring(key.lastIndexOf(":") + 1)]
    return found
}

function has(rows, key) {
    return row(rows, key) !== undefined
}

function scaled(value, factor) {
    return Math.round(value * (factor === undefined ? 1 : factor))
}

// The key's lower bound times `factor`, rounded as a control shows it; `otherwise` for a key the
// schema does not hold.
function low(rows, key, factor, otherwise) {
    var found = row(rows, key)
    return found === undefined ? otherwise : scaled(found.low, factor)
}

function high(rows, key, factor, otherwise) {
    var found = row(rows, key)
    return found === undefined ? otherwise : scaled(found.high, factor)
}

function fallback(rows, key, otherwise) {
    var found = row(rows, key)
    return found === undefined || found["default"] === undefined || found["default"] === null ? otherwise
                                                                                               : found["default"]
}

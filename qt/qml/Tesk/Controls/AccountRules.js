.pragma library

// When the sign-in and user-centre controls may act, and what the badge shows. The account
// object checks every request again; these rules only keep the buttons honest.

// The letter the badge shows for a user who has neither a name nor an e-mail address.
var productInitial = "T"

var codeLength = 6

// An address worth sending: an at sign somewhere after the first character.
function plausibleEmail(text) {
    return typeof text === "string" && text.lastIndexOf("@") > 0
}

function wholeCode(text) {
    return typeof text === "string" && /^[0-9]{6}$/.test(text)
}

function coolingDown(cooldown) {
    return cooldown > 0
}

function canRequestCode(email, cooldown, busy) {
    return !busy && !coolingDown(cooldown) && plausibleEmail(email)
}

function canSignIn(email, code, busy) {
    return !busy && wholeCode(code) && plausibleEmail(email)
}

// The binding request goes to the signed-in user's own account; the service judges the address.
function canRequestBindingCode(cooldown, busy) {
    return !busy && !coolingDown(cooldown)
}

function canConfirmBinding(code, busy) {
    return !busy && typeof code === "string" && code.length === codeLength
}

function canSaveNickname(text, busy) {
    return !busy && typeof text === "string" && text.trim().length > 0
}

// Only an explicit refusal of the service blocks the change; a record without the flag allows it.
function canSaveTeskId(user, busy) {
    return !busy && !idChangeRefused(user)
}

function idChangeRefused(user) {
    return user !== null && user !== undefined && user.canChangeId === false
}

// The user's name, else the e-mail address, else the product's initial. A name of white space
// only counts as none.
function displayName(user) {
    var record = user || {}
    if (typeof record.name === "string" && record.name.trim().length > 0)
        return record.name
    if (typeof record.email === "string" && record.email.trim().length > 0)
        return record.email
    return productInitial
}

// The first character of the name, upper-cased; a character outside the basic plane is one
// character too.
function badgeInitial(name) {
    var text = typeof name === "string" ? name.trim() : ""
    if (text.length === 0)
        return productInitial
    var first = String.fromCodePoint(text.codePointAt(0))
    return first.toUpperCase()
}

// The moment from which the TESK ID may change again; 0 seconds when the record has none.
function idChangeDate(user) {
    var seconds = user ? Number(user.idChangeAvailableAt) : 0
    return new Date((isFinite(seconds) ? seconds : 0) * 1000)
}

.pragma library

// The gain line of a clip's sound band, from −60 dB (silence) to +12 dB.

var floorDb = -60
var ceilingDb = 12
var dbPerPixel = 0.25

function storedDb(linearVolume) {
    return linearVolume > 0 ? Math.max(floorDb, 20 * Math.log(linearVolume) / Math.LN10) : floorDb
}

function volumeOf(db) {
    return db <= floorDb ? 0 : Math.pow(10, db / 20)
}

// 0 dB on the middle, +12 dB 2 px below the top, −60 dB 2 px above the bottom: each half
// linear in decibels.
function lineY(db, height) {
    var share = db >= 0 ? db / ceilingDb : db / -floorDb
    return height / 2 - share * Math.max(0, height / 2 - 2)
}

// A quarter decibel per pixel of travel, up is louder, whatever the band's height.
function dragDb(startDb, startY, y) {
    return Math.max(floorDb, Math.min(ceilingDb, startDb + (startY - y) * dbPerPixel))
}

// "−∞ dB" for silence, else the value with one decimal and a sign for gains above 0 dB.
function text(db) {
    if (db <= floorDb)
        return "−∞ dB"
    var tenths = Math.round(db * 10)
    if (tenths === 0)
        return "0.0 dB"
    return (tenths > 0 ? "+" : "") + (tenths / 10).toFixed(1) + " dB"
}

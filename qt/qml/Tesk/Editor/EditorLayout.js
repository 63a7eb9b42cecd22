.pragma library

// Size classes of the editor window: below these the library, then the inspector, move into
// drawers, and the gaps between panels shrink.
var narrowWidth = 850
var compactWidth = 1100
var shortHeight = 650
var agentMinimumWidth = 260
var agentCollapsedWidth = 26
var defaultFractions = [0.25, 0.5, 0.25]
var defaultTimelineFraction = 0.35

function narrow(width, height) {
    return width < narrowWidth || height < shortHeight
}

function compact(width, height) {
    return width < compactWidth || height < shortHeight
}

function moduleGap(width, height) {
    return narrow(width, height) ? 3 : 5
}

function agentMaximumWidth(windowWidth) {
    return windowWidth >= compactWidth ? Math.max(agentMinimumWidth, windowWidth - 780)
                                       : Math.max(agentMinimumWidth, windowWidth - 60)
}

function agentWidth(expanded, preferredWidth, maximumWidth) {
    return expanded ? Math.max(agentMinimumWidth, Math.min(maximumWidth, preferredWidth)) : agentCollapsedWidth
}

function agentHeight(expanded, windowWidth, windowHeight, titleBarHeight, gap) {
    if (!expanded && windowWidth < narrowWidth)
        return 72
    return Math.max(72, windowHeight - titleBarHeight - gap - 28)
}

// Dragging the handle left widens the panel.
function agentDragWidth(pressWidth, pressX, currentX, maximumWidth) {
    return Math.max(agentMinimumWidth, Math.min(maximumWidth, pressWidth + pressX - currentX))
}

// The workspace leaves room for the agent panel only where the panel does not lie over it.
function workspaceRightMargin(agentVisible, agentExpanded, agentPanelWidth, windowWidth, gap) {
    if (!agentVisible || windowWidth < narrowWidth)
        return gap
    if (agentExpanded && windowWidth >= compactWidth)
        return agentPanelWidth + 2 * gap
    return agentCollapsedWidth + 2 * gap
}

// The weight the shown slots of the player row share.
function rowWeight(fractions, libraryShown, inspectorShown) {
    return fractions[1] + (libraryShown ? fractions[0] : 0) + (inspectorShown ? fractions[2] : 0)
}

function rowPanelSpace(rowWidth, gap, libraryShown, inspectorShown) {
    return Math.max(0, rowWidth - gap * ((libraryShown ? 1 : 0) + (inspectorShown ? 1 : 0)))
}

function slotWidth(panelSpace, fraction, weight) {
    return weight > 0 ? panelSpace * fraction / weight : 0
}

// The fractions after the user dragged the row's handles; entries of hidden slots keep their
// values, so a slot that comes back gets its old share. Null when there is no space.
function rememberedFractions(fractions, panelSpace, libraryShown, libraryWidth, playerWidth, inspectorShown, inspectorWidth) {
    if (panelSpace <= 0)
        return null
    var weight = rowWeight(fractions, libraryShown, inspectorShown)
    var result = fractions.slice()
    if (libraryShown)
        result[0] = libraryWidth / panelSpace * weight
    result[1] = playerWidth / panelSpace * weight
    if (inspectorShown)
        result[2] = inspectorWidth / panelSpace * weight
    return result
}

// The timeline's share of the workspace height; null when nothing is laid out.
function rememberedTimelineFraction(rowHeight, timelineHeight) {
    var total = rowHeight + timelineHeight
    return total > 0 ? timelineHeight / total : null
}

// The name field as wide as its text needs (60..320), kept 12 px clear of the menus on the
// left and of the controls on the right so that it stays centred on the title bar.
// The field is centred on the bar between what stands at its left (the menus, or the control
// group right to left) and what stands at its right, given by their edges in the bar.
function nameFieldWidth(textAdvance, titleBarWidth, leftEnd, rightStart) {
    var half = titleBarWidth / 2
    return Math.max(0, Math.min(320, Math.max(60, textAdvance + 24), (half - leftEnd - 12) * 2,
                                (rightStart - half - 12) * 2))
}

function exportButtonWidth(textWidth, windowWidth) {
    return Math.min(Math.max(80, Math.ceil(textWidth) + 24), Math.min(300, windowWidth * 0.32))
}

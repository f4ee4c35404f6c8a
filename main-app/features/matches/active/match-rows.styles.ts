// The shared styles of the court rows and the next and previous match rows.
export const MATCH_ROW_STYLES = `
/* The column layout every match list shares: court, discipline, round, the match, time. */
.matches-list {
  --match-row-height: 54px;
  display: block;
}
.matches-list.size-small {
  --match-row-height: 44px;
}
.matches-list.size-tiny {
  --match-row-height: 36px;
}
.match-row {
  position: relative;
  display: flex;
  align-items: center;
  height: var(--match-row-height, 54px);
  padding: 0 8px;
  border-bottom: 2px solid var(--divider-color, rgba(0, 0, 0, 0.08));
  box-sizing: border-box;
}
.matches-header.match-row {
  height: 32px;
  font-size: 12px;
  opacity: 0.7;
}
.match-row > .highlight {
  position: absolute;
  inset: 0;
  pointer-events: none;
}
.match-row .col.court {
  flex: 0 0 calc(var(--match-row-height, 54px) - 2px);
  display: flex;
  align-items: center;
  justify-content: center;
}
.match-row .court-badge {
  display: inline-flex;
  align-items: center;
  justify-content: center;
  min-width: calc(var(--match-row-height, 54px) - 14px);
  height: calc(var(--match-row-height, 54px) - 14px);
  border-radius: 4px;
  font-weight: 600;
  background: rgba(var(--accent-primary-rgb, 0, 0, 0), 0.1);
}
.match-row .court-badge.active {
  background: rgb(var(--accent-primary-rgb, 0, 0, 0));
  color: #fff;
}
.match-row .col.discipline {
  flex: 0 0 90px;
  overflow: hidden;
  white-space: nowrap;
  text-overflow: ellipsis;
}
.match-row .col.round {
  flex: 0 0 66px;
  overflow: hidden;
  white-space: nowrap;
  text-overflow: ellipsis;
}
.match-row .col.match {
  flex: 1 1 auto;
  display: flex;
  align-items: center;
  min-width: 0;
  gap: 8px;
}
.match-row .side {
  flex: 1 1 0;
  min-width: 0;
  display: flex;
  align-items: center;
  gap: 6px;
  overflow: hidden;
  white-space: nowrap;
}
.match-row .side.left {
  justify-content: flex-end;
}
.match-row .centre {
  flex: 0 0 auto;
  display: flex;
  align-items: center;
  justify-content: center;
  min-width: 64px;
}
.match-row .col.time {
  flex: 0 0 75px;
  height: 100%;
  display: flex;
  align-items: center;
  justify-content: center;
  border: none;
  background: none;
  font: inherit;
  color: inherit;
}
.match-row .col.menu {
  flex: 0 0 32px;
}
.match-row .reannouncement-tag {
  font-size: 11px;
  padding: 1px 6px;
  border-radius: 8px;
  background: rgba(var(--error-red-rgb, 200, 0, 0), 0.15);
}
.match-row .live-result {
  display: flex;
  flex-direction: column;
  align-items: center;
  line-height: 1.1;
}
.match-row .live-label {
  font-size: 10px;
  text-transform: uppercase;
}
`;

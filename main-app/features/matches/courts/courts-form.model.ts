import { signal } from '@angular/core';

import {
  newId,
  type Court,
  type CourtAssignment,
  type CourtId,
  type DisciplineId,
  type GroupId,
  type TournamentId,
} from '@zel/engine';

import { courtDistribution } from './court-distribution';

/** A discipline the courts can serve, with the groups of its latest stage. */
export interface CourtsDiscipline {
  _id: DisciplineId;
  shortName: string;
  groups: Array<{ _id: GroupId; order: number }>;
}

/** What the page loads from the tournament. */
export interface CourtsData {
  tournamentId: TournamentId;
  courts: Court[];
  disciplines: CourtsDiscipline[];
  assignments: Record<CourtId, CourtAssignment>;
  multiDiscipline: boolean;
}

export interface CourtBox {
  _id: string;
  checked: boolean;
  changed: boolean;
}

export interface CourtDisciplineBoxes extends CourtBox {
  groups: CourtBox[];
}

export interface CourtRow {
  _id: CourtId;
  tournamentId: TournamentId;
  active: boolean;
  number: number;
  name: string;
  disciplines: CourtDisciplineBoxes[];
  activeChanged: boolean;
  numberChanged: boolean;
  nameChanged: boolean;
}

/** One checkbox column: a discipline box, or a group box of a discipline with several groups. */
export interface CourtColumn {
  discipline: number;
  group?: number;
}

/** The three calls of one save, in the order they are made. */
export interface CourtsSavePlan {
  courts: Court[];
  assignments: CourtAssignment[];
  removedCourtIds: CourtId[];
}

/**
 * The courts page's form: one row per court in number order, every edit (the user's or an
 * operation's) flagging the values it changes.
 */
export class CourtsFormModel {
  readonly rows = signal<CourtRow[]>([]);
  readonly groupView = signal(false);
  private data: CourtsData = { tournamentId: '', courts: [], disciplines: [], assignments: {}, multiDiscipline: false };
  private listChanged = false;
  private groupViewTouched = false;

  get disciplines(): CourtsDiscipline[] {
    return this.data.disciplines;
  }

  get multiDiscipline(): boolean {
    return this.data.multiDiscipline;
  }

  /** Whether the group switch is offered: some discipline has groups. */
  get hasGroups(): boolean {
    return this.data.disciplines.some((d) => d.groups.length > 0);
  }

  /** Builds the form from loaded data; the group switch is set by the loading rule unless it is on. */
  load(data: CourtsData): void {
    this.data = data;
    this.listChanged = false;
    this.rows.set(data.courts.map((court) => this.rowFromCourt(court)));
    if (!this.groupView() && data.disciplines.some((d) => d.groups.length > 1)) {
      this.groupView.set(this.specificGroupsSelected());
    }
  }

  /** Rebuilds the form from the data loaded last. */
  reset(): void {
    this.load(this.data);
  }

  /** The user's change of the group switch; from then on every save sends all rows. */
  setGroupView(on: boolean): void {
    this.groupViewTouched = true;
    this.groupView.set(on);
  }

  isDirty(): boolean {
    return (
      this.listChanged ||
      this.rows().some(
        (row) =>
          row.activeChanged ||
          row.numberChanged ||
          row.nameChanged ||
          row.disciplines.some((d) => d.changed || d.groups.some((g) => g.changed)),
      )
    );
  }

  /**
   * The checkbox columns, in order: one per discipline, or with the group view one per group of
   * each discipline (one for a discipline without groups).
   */
  columns(): CourtColumn[] {
    if (!this.groupView()) return this.data.disciplines.map((_, discipline) => ({ discipline }));
    return this.data.disciplines.flatMap((d, discipline) =>
      d.groups.length > 0 ? d.groups.map((_, group) => ({ discipline, group })) : [{ discipline }],
    );
  }

  /** The first free number: the first gap in the rows' numbers, else one past the count. */
  firstFreeNumber(): number {
    const rows = this.rows();
    const gap = rows.findIndex((row, i) => row.number !== i + 1);
    return gap === -1 ? rows.length + 1 : gap + 1;
  }

  addCourts(count: number): void {
    for (let i = 0; i < count; i++) {
      const number = this.firstFreeNumber();
      const row: CourtRow = {
        _id: newId(),
        tournamentId: this.data.tournamentId,
        active: true,
        number,
        name: String(number),
        disciplines: this.data.disciplines.map((d) => ({
          _id: d._id,
          checked: true,
          changed: true,
          groups: d.groups.map((g) => ({ _id: g._id, checked: true, changed: true })),
        })),
        activeChanged: true,
        numberChanged: true,
        nameChanged: true,
      };
      this.rows.update((rows) => {
        const next = [...rows];
        const at = next.findIndex((r) => r.number > number);
        next.splice(at === -1 ? next.length : at, 0, row);
        return next;
      });
    }
  }

  removeCourt(rowIndex: number): void {
    this.rows.update((rows) => rows.filter((_, i) => i !== rowIndex));
    this.listChanged = true;
  }

  setActive(rowIndex: number, active: boolean): void {
    this.editRow(rowIndex, (row) => {
      if (row.active !== active) {
        row.active = active;
        row.activeChanged = true;
      }
    });
  }

  setName(rowIndex: number, name: string): void {
    this.editRow(rowIndex, (row) => {
      row.name = name;
      row.nameChanged = true;
    });
  }

  activateAll(): void {
    this.rows().forEach((row, i) => !row.active && this.setActive(i, true));
  }

  deactivateAll(): void {
    this.rows().forEach((row, i) => row.active && this.setActive(i, false));
  }

  /**
   * The user's click on a row's box in a column: a group box of a discipline with several
   * groups, otherwise the discipline box (with its only group's box alongside).
   */
  setColumnBox(rowIndex: number, column: CourtColumn, checked: boolean): void {
    const d = this.data.disciplines[column.discipline];
    if (column.group !== undefined && d.groups.length > 1) {
      this.setBox(rowIndex, column.discipline, column.group, checked);
      return;
    }
    this.setBox(rowIndex, column.discipline, undefined, checked);
    if (column.group !== undefined) this.setBox(rowIndex, column.discipline, column.group, checked);
  }

  /** The box a row shows in a column. */
  columnChecked(row: CourtRow, column: CourtColumn): boolean {
    const d = this.data.disciplines[column.discipline];
    const box =
      column.group !== undefined && d.groups.length > 1
        ? row.disciplines[column.discipline].groups[column.group]
        : row.disciplines[column.discipline];
    return box?.checked ?? false;
  }

  /** Ticks or clears one box: the discipline box, or with a group index that group's box. */
  setBox(rowIndex: number, discipline: number, group: number | undefined, checked: boolean): void {
    this.editRow(rowIndex, (row) => {
      const d = row.disciplines[discipline];
      const box = group === undefined ? d : d?.groups[group];
      if (box && box.checked !== checked) {
        box.checked = checked;
        box.changed = true;
      }
    });
  }

  isRowTicked(rowIndex: number): boolean {
    const row = this.rows()[rowIndex];
    return row.disciplines.every((d) => d.checked && (!this.groupView() || d.groups.every((g) => g.checked)));
  }

  toggleRow(rowIndex: number): void {
    this.setRowBoxes(rowIndex, !this.isRowTicked(rowIndex));
  }

  /** Whether column (discipline, group) is ticked in every row. */
  isColumnTicked(discipline: number, group?: number): boolean {
    return this.rows().every((row) => this.columnBox(row, discipline, group)?.checked ?? false);
  }

  toggleColumn(discipline: number, group?: number): void {
    const ticked = this.isColumnTicked(discipline, group);
    this.rows().forEach((row, i) => {
      if (this.columnBox(row, discipline, group)?.checked !== ticked) return;
      this.setBox(i, discipline, undefined, !ticked);
      if (group !== undefined && row.disciplines[discipline]?.groups[group]) this.setBox(i, discipline, group, !ticked);
    });
  }

  toggleAll(): void {
    const ticked = this.rows().every((_, i) => this.isRowTicked(i));
    this.rows().forEach((_, i) => this.setRowBoxes(i, !ticked));
  }

  assignAll(): void {
    this.rows().forEach((_, i) => this.setRowBoxes(i, true));
  }

  unassignAll(): void {
    this.rows().forEach((_, i) => this.setRowBoxes(i, false));
  }

  /** Clears every box and spreads the active courts evenly over the columns. */
  distribute(): void {
    this.unassignAll();
    const columns = this.columns();
    const active = this.rows()
      .map((row, i) => (row.active ? i : -1))
      .filter((i) => i >= 0);
    for (const [court, column] of courtDistribution(active.length, columns.length)) {
      const { discipline, group } = columns[column];
      this.setBox(active[court], discipline, undefined, true);
      if (group !== undefined) this.setBox(active[court], discipline, group, true);
    }
  }

  /** The assignment a row stands for. */
  assignmentOf(row: CourtRow): CourtAssignment {
    const assignment: CourtAssignment = {
      _id: `${row._id}_${row.tournamentId}`,
      courtId: row._id,
      tournamentId: row.tournamentId,
      active: row.active,
      groupIds: [],
      disciplineIds: [],
    };
    for (const d of row.disciplines) {
      if (this.groupView() && d.groups.length > 1) {
        const ticked = d.groups.filter((g) => g.checked);
        if (ticked.length === 0) continue;
        assignment.groupIds.push(...ticked.map((g) => g._id));
        assignment.disciplineIds.push(d._id);
      } else if (d.checked) {
        assignment.disciplineIds.push(d._id);
        assignment.groupIds.push(...d.groups.map((g) => g._id));
      }
    }
    return assignment;
  }

  /** What the next save writes: changed courts, changed assignments (all after a switch change), removed ids. */
  savePlan(): CourtsSavePlan {
    const rows = this.rows();
    const kept = new Set(rows.map((row) => row._id));
    return {
      courts: rows
        .filter((row) => row.numberChanged || row.nameChanged)
        .map((row) => ({ _id: row._id, number: row.number, name: row.name })),
      assignments: rows
        .filter(
          (row) =>
            this.groupViewTouched ||
            row.activeChanged ||
            row.disciplines.some((d) => d.changed || d.groups.some((g) => g.changed)),
        )
        .map((row) => this.assignmentOf(row)),
      removedCourtIds: this.data.courts.map((court) => court._id).filter((id) => !kept.has(id)),
    };
  }

  private columnBox(row: CourtRow, discipline: number, group?: number): CourtBox | undefined {
    const d = row.disciplines[discipline];
    return (group === undefined ? undefined : d?.groups[group]) ?? d;
  }

  private setRowBoxes(rowIndex: number, checked: boolean): void {
    this.rows()[rowIndex].disciplines.forEach((d, di) => {
      this.setBox(rowIndex, di, undefined, checked);
      d.groups.forEach((_, gi) => this.setBox(rowIndex, di, gi, checked));
    });
  }

  private editRow(rowIndex: number, edit: (row: CourtRow) => void): void {
    this.rows.update((rows) => {
      const row = rows[rowIndex];
      if (!row) return rows;
      const copy: CourtRow = {
        ...row,
        disciplines: row.disciplines.map((d) => ({ ...d, groups: d.groups.map((g) => ({ ...g })) })),
      };
      edit(copy);
      const next = [...rows];
      next[rowIndex] = copy;
      return next;
    });
  }

  private rowFromCourt(court: Court): CourtRow {
    const assignment = this.data.assignments[court._id];
    return {
      _id: court._id,
      tournamentId: assignment?.tournamentId ?? this.data.tournamentId,
      active: assignment?.active ?? true,
      number: court.number,
      name: court.name ?? String(court.number),
      disciplines: this.data.disciplines.map((d) => ({
        _id: d._id,
        checked: !assignment || assignment.disciplineIds.includes(d._id),
        changed: !assignment,
        groups: d.groups.map((g) => ({
          _id: g._id,
          checked: !assignment || assignment.groupIds.includes(g._id),
          changed: !assignment,
        })),
      })),
      activeChanged: !assignment,
      numberChanged: false,
      nameChanged: false,
    };
  }

  /** True when some stored assignment lists some but not every group of a discipline it serves. */
  private specificGroupsSelected(): boolean {
    return this.data.disciplines.some(
      (d) =>
        d.groups.length > 1 &&
        Object.values(this.data.assignments).some(
          (a) => a.disciplineIds.includes(d._id) && !d.groups.every((g) => a.groupIds.includes(g._id)),
        ),
    );
  }
}

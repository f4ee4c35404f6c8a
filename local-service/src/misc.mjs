// Server time, the changelog and problem reports.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import express from 'express';
import multer from 'multer';

import { requireUser } from './http-auth.mjs';

export const REPORT_LIMIT_BYTES = 52428800;
const REPORT_FIELDS = ['description', 'email', 'language', 'sport', 'appVersion', 'tournamentId', 'environment'];
const changelog = JSON.parse(readFileSync(new URL('./changelog.json', import.meta.url), 'utf8'));

export function miscRouter(ctx) {
  const router = express.Router();

  router.post('/time-sync', express.json({ limit: '16kb', strict: false }), (req, res) => {
    const body = req.body ?? {};
    if (typeof body !== 'object' || Array.isArray(body)) return res.status(400).json({ message: 'The body must be {id}' });
    res.json({ id: body.id ?? null, now: ctx.clock.now() });
  });

  router.get('/changelog', (_req, res) => res.json(changelog));

  const upload = multer({
    storage: multer.memoryStorage(),
    limits: { fileSize: REPORT_LIMIT_BYTES, files: 1, fields: 20, fieldSize: 8 * 1024 * 1024 },
  }).single('file');

  router.post('/bug-reports', requireUser(ctx), (req, res, next) => {
    if (Number(req.get('content-length') ?? 0) > REPORT_LIMIT_BYTES + 16 * 1024 * 1024)
      return res.status(413).json({ message: `Report exceeds the limit of ${REPORT_LIMIT_BYTES} bytes` });
    upload(req, res, (err) => {
      if (err) {
        if (err.code === 'LIMIT_FILE_SIZE')
          return res.status(413).json({ message: `Report exceeds the limit of ${REPORT_LIMIT_BYTES} bytes` });
        if (err instanceof multer.MulterError) return res.status(400).json({ message: `Malformed report: ${err.message}` });
        return next(err);
      }
      if (!req.file) return res.status(400).json({ message: 'Malformed report: no file field "file"' });
      const fields = {};
      for (const name of REPORT_FIELDS) if (typeof req.body?.[name] === 'string') fields[name] = req.body[name];
      if (fields.description === undefined) return res.status(400).json({ message: 'Malformed report: no description' });
      const report = ctx.storage.transaction(() => {
        const seq = ctx.storage.countReports() + 1;
        const entry = {
          reportId: randomUUID(),
          ticketNumber: `ZEL-${1000 + seq}`,
          seq,
          received: ctx.clock.now(),
          userId: req.actor.userId,
          accountEmail: req.actor.email ?? null,
          fields,
          fileName: req.file.originalname,
          fileType: req.file.mimetype,
          fileSize: req.file.size,
          file: req.file.buffer,
        };
        ctx.storage.addReport(entry);
        return entry;
      });
      res.status(201).json({ reportId: report.reportId, ticketNumber: report.ticketNumber });
    });
  });
  return router;
}

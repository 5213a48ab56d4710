// Validates the SARIF log of `nodetools check --format sarif` on the demo map,
// a damaged file, accepted findings and a baseline: against the SARIF 2.1.0
// JSON schema (the one the SARIF multitool ships, with ajv) and by the
// multitool's `validate`, whose rules must report no error. The multitool
// alone is not enough: this build of it does not apply the schema (a result
// without a message passes it).
// Environment: NODETOOLS, MAKE_DEMO_MAP (programs), SARIF_WORK_DIR.
'use strict';
const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const Ajv2020 = require('ajv/dist/2020');
const addFormats = require('ajv-formats');

const WORK = process.env.SARIF_WORK_DIR;
const MULTITOOL = require('@microsoft/sarif-multitool');
const SCHEMA = path.join(path.dirname(MULTITOOL), 'sarif-2.1.0.json');
// .NET without ICU, its single-file bundle unpacked here, no telemetry.
const DOTNET_ENV = {
  ...process.env, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT: '1', DOTNET_CLI_TELEMETRY_OPTOUT: '1',
  DOTNET_BUNDLE_EXTRACT_BASE_DIR: path.join(WORK, 'dotnet'),
};

function run(program, args, options = {}) {
  const result = spawnSync(program, args, { cwd: WORK, encoding: 'utf8', maxBuffer: 1 << 28, ...options });
  if (result.error) throw result.error;
  return result;
}

// The logs to validate: name -> arguments of check.
const RUNS = {
  plain: ['maps'],
  accepted: ['--show-accepted', 'maps'],
  baseline: ['--baseline', 'base.json', 'maps'],
};

before(() => {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(path.join(WORK, 'maps'), { recursive: true });
  run(process.env.MAKE_DEMO_MAP, [path.join(WORK, 'maps', 'demo.tzk')]);
  const demo = fs.readFileSync(path.join(WORK, 'maps', 'demo.tzk'));
  fs.writeFileSync(path.join(WORK, 'maps', 'broken map.tzk'), demo.subarray(0, 811));
  fs.writeFileSync(path.join(WORK, 'nodetools.toml'), '[[accept]]\nmap = "demo"\nkind = "crowded-cell"\n');
  fs.writeFileSync(path.join(WORK, 'base.json'),
    '{"findings":[{"map":"maps/demo.tzk","kind":"isolated","slots":[100]}]}\n');
  for (const [name, args] of Object.entries(RUNS)) {
    const check = run(process.env.NODETOOLS, ['check', '--format', 'sarif', ...args]);
    assert.equal(check.status, 1, `${name}: the damaged file gives 1\n${check.stderr}`);
    fs.writeFileSync(path.join(WORK, `${name}.sarif`), check.stdout);
  }
});

test('every log holds results and matches the SARIF 2.1.0 schema', () => {
  const ajv = new Ajv2020({ allErrors: true, strict: false });
  addFormats(ajv);
  const validate = ajv.compile(JSON.parse(fs.readFileSync(SCHEMA, 'utf8')));
  for (const name of Object.keys(RUNS)) {
    const log = JSON.parse(fs.readFileSync(path.join(WORK, `${name}.sarif`), 'utf8'));
    assert.ok(log.runs[0].results.length > 10, `${name}: results`);
    assert.ok(validate(log), `${name}: ${JSON.stringify(validate.errors, null, 1)}`);
  }
});

test('the schema check catches a broken log', () => {
  const ajv = new Ajv2020({ allErrors: true, strict: false });
  addFormats(ajv);
  const validate = ajv.compile(JSON.parse(fs.readFileSync(SCHEMA, 'utf8')));
  const log = JSON.parse(fs.readFileSync(path.join(WORK, 'plain.sarif'), 'utf8'));
  delete log.runs[0].results[0].message;
  assert.equal(validate(log), false);
});

test('the SARIF multitool finds no error in any log', () => {
  for (const name of Object.keys(RUNS)) {
    const output = path.join(WORK, `${name}.validation.sarif`);
    const result = run(MULTITOOL, ['validate', `${name}.sarif`, '--output', output, '--log', 'ForceOverwrite'],
      { env: DOTNET_ENV });
    assert.equal(result.status, 0, `${name}: ${result.stdout}${result.stderr}`);
    const findings = JSON.parse(fs.readFileSync(output, 'utf8')).runs.flatMap((r) => r.results || []);
    const errors = findings.filter((r) => (r.level || 'warning') === 'error');
    assert.deepEqual(errors.map((r) => `${r.ruleId}: ${r.message.text || r.message.id}`), [], name);
    // The two advisories allowed: the tool has no web page (SARIF2005) and
    // a damaged file's result has no region (SARIF2017).
    const rules = [...new Set(findings.map((r) => r.ruleId))].sort();
    assert.deepEqual(rules.filter((id) => id !== 'SARIF2005' && id !== 'SARIF2017'), [], name);
    console.log(`${name}: ${findings.length} multitool advisories (${rules.join(', ') || 'none'})`);
  }
});
